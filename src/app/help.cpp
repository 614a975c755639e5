#include "app/help.h"
#include "app/help_texts.h"
#include "app/main_loop.h"
#include "tools/calculator.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
struct HelpKey {
    uint8_t Major, Minor;
};
// In the order the hook tests them; the index is the help screen's.
constexpr HelpKey HelpTable[HelpScreenCount] = {
    {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 2},
    {3, 3}, {3, 4}, {3, 5}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6},
};
}  // namespace

int HelpScreenFor(int major, int minor) {
    for (int i = 0; i < HelpScreenCount; ++i)
        if (HelpTable[i].Major == major && HelpTable[i].Minor == minor) return i;
    return -1;
}

void ShowHelpScreen(int index) {
    const HelpScreen& screen = HelpScreens[index];
    OpenDialogWindow({.X1 = 3, .Y1 = 6, .X2 = 77, .Y2 = 22, .Fg = 14, .Bg = 5,
                      .Border = 3, .Title = screen.Title, .Shadow = true});
    for (const HelpLine& line : screen.Lines)
        if (line.Row != 0) WriteAt(5, line.Row, 15, 5, line.Text);
    for (;;) {
        KeyPress key = ReadKey();
        if (key == Key::Esc || key == Key::MouseRight) break;   // not a typed "å" (134)
    }
    CloseDialogWindow();
}

void MenuKeyHook(KeyPress key, uint8_t major, uint8_t minor) {
    CursorOff();
    if (key == Key::F1) {                  // a typed ╗ or ╝ is no function key
        int index = HelpScreenFor(major, minor);
        if (index >= 0) ShowHelpScreen(index);
    } else if (key == Key::F2) {
        StartCalculator(CalcResult());
    }
}
