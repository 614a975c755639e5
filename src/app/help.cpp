/*
 * Answers F1 and F2 while the main menu waits for a key. F1 turns the highlighted heading and item
 * into a screen number through the main menu table and shows that screen until a cancelling key;
 * F2 opens the calculator on the result the main loop keeps.
 */
#include "app/help.h"
#include "app/help_texts.h"
#include "app/main_loop.h"
#include "app/main_menu.h"
#include "tools/calculator.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

int HelpScreenFor(int major, int minor) {
    const MainMenuEntry* entry = FindMainMenuEntry(major, minor);
    return entry ? entry->Help : -1;
}

void ShowHelpScreen(int index) {
    // The index is not checked here: a caller must sort out the -1 of HelpScreenFor first, as
    // MenuKeyHook does.
    const HelpScreen& screen = HelpScreens[index];
    OpenDialogWindow({.X1 = 3, .Y1 = 6, .X2 = 77, .Y2 = 22, .Fg = 14, .Bg = 5,
                      .Border = 3, .Title = screen.Title, .Shadow = true});
    for (const HelpLine& line : screen.Lines)
        if (line.Row != 0) WriteAt(5, line.Row, 15, 5, line.Text);
    for (;;) {
        KeyPress key = ReadKey();
        if (key.Cancels()) break;   // not a typed "å" (134)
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
