/*
 * Builds the shared dialog steps on top of the dialog windows, the key reader and the menu. Each
 * step draws, waits for the user and puts the covered cells back before it returns. The choice bar
 * passes its result through one variable, which is both the item highlighted at the start and the
 * item picked at the end.
 */
#include "ui/dialogs.h"
#include <string>
#include <vector>
#include "platform/screen.h"
#include "platform/sound.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"
#include "winkit/menu.h"

const char* const AchtungTitle = "M/ \xAF ACHTUNG \xAE ";

namespace {
// Survives between calls: without a SetChoicePick, the next ChoiceBar starts on the item picked
// last.
uint8_t Pick = 0;
}

void Beep(int hz) {
    Sound(hz);
    Delay(400);
    NoSound();
}

void CursorOff() { SetCursorShape(0x32, 0x32); }
void CursorOn() { SetCursorShape(5, 7); }

void KeyConfirmLine(int row) {
    Cell saved[ScreenCols];
    for (int col = 1; col <= ScreenCols; ++col) saved[col - 1] = CellAt(col, row);
    std::string text = "Mit einer [Taste] best\x84tigen";
    std::string line(ScreenCols, ' ');
    // Replacing as many blanks as the text is long keeps the line at full screen width. On 80
    // columns the 28 characters start at offset (80 − 28) / 2 = 26, which is column 27.
    line.replace(static_cast<size_t>(ScreenCols - static_cast<int>(text.size())) / 2, text.size(), text);
    WriteAt(1, row, 0, 7, line);
    while (ReadKeyWithoutIdle().IsMouseMove()) {   // the clock stands still meanwhile
    }
    for (int col = 1; col <= ScreenCols; ++col) CellAt(col, row) = saved[col - 1];
}

void SetFieldStyle() { SetFieldReaderStyle(FieldStyle{0x4F, 0x4F, 0x43}); }

uint8_t ChoicePick() { return Pick; }
void SetChoicePick(uint8_t pick) { Pick = pick; }

void ChoiceBar() {
    // Runs before the window opens, so the cursor shape that the window saves and later restores
    // is already the hidden one.
    CursorOff();
    OpenDialogWindow({.X1 = 22, .Y1 = 17, .X2 = 58, .Y2 = 19, .Fg = 14, .Bg = 3,
                      .Border = 1, .Shadow = true});

    constexpr MenuSettings bar{.Col = 22, .Row = 17, .Frame = 1, .Gap = 2,
                               .NormalAttr = MakeAttr(15, 4), .HotAttr = MakeAttr(10, 4),
                               .SelectedAttr = MakeAttr(0, 7), .FrameAttr = MakeAttr(15, 4),
                               .EscLeaves = true, .RemoveWhenDone = true};
    // The order of the entries must match the numbers in Choice, because the menu's Major result
    // is stored as the pick unchanged.
    static const std::vector<std::string> definition = {"\\ WEITER ", "\\ ZUR\x9A" "CK ",
                                                        "\\ VERLASSEN ", "\\\\"};
    MenuPickResult result = RunPullDownMenu(definition, bar, Pick, 0);
    Pick = static_cast<uint8_t>(result.Major);
    CloseDialogWindow();
}

void WarningBox(int x1, int y1, int x2, int y2, int fg, int bg, bool shadow,
                const WarningText& text, int beepHz) {
    OpenDialogWindow({.X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2, .Fg = fg, .Bg = bg,
                      .Border = 2, .Title = AchtungTitle, .Shadow = shadow});
    if (!text.Line1.empty()) WriteInWindow(text.Col, 1, text.Fg, text.Bg, text.Line1);
    if (!text.Line2.empty()) WriteInWindow(text.Col, 2, text.Fg, text.Bg, text.Line2);
    Beep(beepHz);
    // Comes up only after the tone has ended, since Beep waits out its 400 ms. The row is restored
    // before the box closes, so a box or shadow reaching row 25 is undone in reverse order.
    KeyConfirmLine(25);
    CloseDialogWindow();
}
