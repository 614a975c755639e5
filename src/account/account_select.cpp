/*
 * Picks, creates and deletes account files through dialogs, and leaves the outcome in state shared
 * with the rest of the program: the current account name, the open flag and ChoicePick. Choosing
 * and deleting both start from the file picker, while creating starts from a typed name and asks
 * before it replaces an existing file. The destructive paths take the write lock before they
 * delete, so a refused lock leaves the files as they were. ZURÜCK goes back one step in the loops
 * for creating and deleting.
 */
#include "account/account_select.h"
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/account_pair.h"
#include "account/current_account.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/dir_picker.h"
#include "winkit/direct_write.h"
#include "winkit/dos.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"

namespace {
std::string FileTitle(const std::string& path) { return "M/ \xAF " + DisplayName(path) + " \xAE "; }

void RefuseNonAccount(const std::string& path) {
    OpenDialogWindow({.X1 = 10, .Y1 = 12, .X2 = 70, .Y2 = 15, .Fg = 15, .Bg = 4, .Border = 2,
                      .Title = FileTitle(path), .Shadow = true});
    WriteInWindow(3, 1, 7, 4, "Diese Datei ist kein Konto");
    WriteInWindow(3, 2, 7, 4, "Konten-Dateien haben die Endung \".kon\" z.B. Pelto.Kon");
    KeyConfirmLine(25);
    CloseDialogWindow();
}

// The name dialog; false after Esc or the right button.
bool AskNewName(std::string& typed) {
    SetFieldStyle();
    FieldStyle style = FieldReaderStyle();
    style.PromptAttr = MakeAttr(15, 1);
    style.FieldAttr = MakeAttr(15, 1);
    SetFieldReaderStyle(style);
    CursorOff();
    // An empty name brings the dialog up again; the loop ends on a cancelling key or once
    // something was typed.
    for (;;) {
        typed.clear();
        OpenDialogWindow({.X1 = 20, .Y1 = 13, .X2 = 60, .Y2 = 16, .Fg = 14, .Bg = 1, .Border = 2,
                          .Title = "M/ \xAF Name eingeben \xAE ", .Shadow = true});
        KeyPress end = ReadFileNameField(22, 15, " Dateiname ==>    ", 8, typed);
        CloseDialogWindow();
        if (end.Cancels()) return false;
        if (!typed.empty()) return true;
    }
}
}  // namespace

std::string UpperName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        // Compared as an unsigned byte: where char is signed, 0x84 would be -124 and the umlaut
        // tests would not match.
        auto b = static_cast<uint8_t>(c);
        if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
        else if (b == 0x84) c = static_cast<char>(0x8E);   // ä
        else if (b == 0x94) c = static_cast<char>(0x99);   // ö
        else if (b == 0x81) c = static_cast<char>(0x9A);   // ü
    }
    return out;
}

bool IsAccountFile(const std::string& name) {
    // Cut to the last path part first, so a dot in a directory name is not taken for the start of
    // the ending.
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot == std::string::npos) return false;
    // Three characters are enough for the comparison, but the length is tested too: "x.kontakt"
    // also yields "kon" here and fails because seven characters follow its dot. "Pelto.Kon" passes
    // with 9 - 5 - 1 = 3.
    std::string ext = base.substr(dot + 1, 3);
    // DOS stored names in capitals; here the name is matched as the file system would.
    return "." + UpperName(ext) == ".KON" && base.size() - dot - 1 == 3;
}

void ChooseAccount() {
    RememberAccountName();
    CursorOff();
    PickResult picked = PickFile(PickerMask());
    if (picked.Status != 0) {
        RestoreAccountName();
        return;
    }
    SetSavedAccountName(picked.Path);
    if (!SwitchAccount({.Name = picked.Path, .File = {}, .Create = false, .Lock = false})) return;
    if (IsAccountFile(picked.Path)) return;
    // The switch has already taken place when the ending is tested, so the account is marked as
    // not open before the message waits for a key.
    SetAccountOpen(false);
    RefuseNonAccount(picked.Path);
    CloseAccountFile();
}

void NewAccountName() {
    for (;;) {
        std::string typed;
        if (!AskNewName(typed)) {
            SetChoicePick(0);
            return;
        }
        // Typing "pelto" gives the name "pelto.KON"; for a new file, "PELTO.KON" is passed along
        // as the name to create.
        std::string name = typed + ".KON";
        if (!Exist(name)) {
            // The file is created in capitals, as the DOS file system stored every name.
            // Locked on into the entry; refused, no file was made.
            if (!SwitchAccount({.Name = name, .File = UpperName(name), .Create = true, .Lock = true})) SetChoicePick(3);
            return;
        }
        OpenDialogWindow({.X1 = 14, .Y1 = 11, .X2 = 66, .Y2 = 14, .Fg = 140, .Bg = 1, .Border = 2,
                          .Title = AchtungTitle});
        WriteCharsInWindow(3, 1, "Die Datei existiert schon");
        WriteCharsInWindow(3, 2, "Wenn Sie weitermachen werden alte Daten zerst\x94rt");
        Beep(200);
        ChoiceBar();
        CloseDialogWindow();
        // Back to the name dialog with nothing touched; any pick other than WEITER ends the
        // creation.
        if (ChoicePick() == Choice::ZURÜCK) continue;
        if (ChoicePick() != Choice::WEITER) {
            SetChoicePick(3);
            return;
        }
        // Locked before the deletion: if the lock is refused, the existing account keeps its data.
        if (!LockAccountForScreen(name)) {
            SetChoicePick(3);
            return;
        }
        // The old account's other files go first (its standing orders, their backups, the
        // note): a kill between must not hand them to the new account.
        DeleteAccountPair(name, true);
        if (!SwitchAccount({.Name = name, .File = {}, .Create = true, .Lock = true})) SetChoicePick(3);
        return;
    }
}

void DeleteAccountFile() {
    for (;;) {
        PickResult picked = PickFile(PickerMask());
        if (picked.Status != 0) {
            RestoreAccountName();
            return;
        }
        SetAccountName(picked.Path);
        // Set before the bar opens, so the pick of an earlier question does not carry over into
        // this one.
        SetChoicePick(3);
        OpenDialogWindow({.X1 = 10, .Y1 = 11, .X2 = 70, .Y2 = 14, .Fg = 14, .Bg = 1, .Border = 1,
                          .Title = FileTitle(picked.Path), .Shadow = true});
        WriteAt(15, 13, 15, 1, " Wollen Sie die Datei wirklich l\x94schen ? ");
        ChoiceBar();
        CloseDialogWindow();
        if (ChoicePick() == Choice::WEITER) {
            // Held until the return below, so closing, deleting and clearing the open flag happen
            // under one lock.
            AccountWriteLock lock(picked.Path);
            if (!lock) {
                RestoreAccountName();
                return;
            }
            if (AccountFileOpen()) CloseAccountFile();
            DeleteAccountPair(picked.Path);       // failures, such as a missing file, are ignored
            SetAccountOpen(false);
            return;
        }
        // Shows the picker again; if that is then cancelled, the name set for this file is put
        // back.
        if (ChoicePick() == Choice::ZURÜCK) continue;
        RestoreAccountName();
        return;
    }
}
