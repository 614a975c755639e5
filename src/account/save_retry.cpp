/*
 * Answers a failed save with a warning box and turns the user's reply into true for another try.
 * SaveRetryScope makes that box the save failure handler while it lives and then puts back the
 * handler it found.
 */
#include "account/save_retry.h"
#include "account/account_file.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"

namespace {
// One slot serves every scope, so scopes must follow one another: a nested one would overwrite the
// handler the outer one has to restore.
SaveFailureHandler Before = nullptr;

std::string Cut(const std::string& text, size_t width) {
    // Keeps the end of a path, where the file name stands: at width 54, three dots and the last 51
    // characters.
    return text.size() <= width ? text : "..." + text.substr(text.size() - (width - 3));
}
}  // namespace

bool AskToRetrySave(int code, const std::string& file) {
    CursorOff();
    OpenDialogWindow({.X1 = 8, .Y1 = 10, .X2 = 72, .Y2 = 17, .Fg = 15, .Bg = 4, .Border = 2,
                      .Title = AchtungTitle, .Shadow = true});
    WriteInWindow(2, 1, 15, 4, std::string("Speichern nicht m\x94glich: ") + IoErrorText(code));
    WriteInWindow(2, 2, 14, 4, "Datei: " + Cut(DisplayName(file), 54));
    WriteInWindow(2, 3, 15, 4, "Die Datei ist unver\x84ndert. Schaffen Sie Platz (oder Rechte)");
    WriteInWindow(2, 4, 15, 4, "und versuchen Sie es noch einmal; N beendet das Programm.");
    Beep(300);
    bool again = true;
    // The question takes the box's colours whatever style the screen beneath set (a print
    // leaves the readers black on grey).
    FieldStyle before = FieldReaderStyle();
    SetFieldStyle();
    KeyPress end = ReadYesNoField(10, 16, "Noch einmal versuchen (J/N) ==>  ", again);
    SetFieldReaderStyle(before);
    CloseDialogWindow();
    // Cancelling counts as no, even though the field starts out with yes.
    return again && !end.Cancels();
}

SaveRetryScope::SaveRetryScope() {
    Before = CurrentSaveFailureHandler();
    SetSaveFailureHandler(AskToRetrySave);
}

SaveRetryScope::~SaveRetryScope() { SetSaveFailureHandler(Before); }
