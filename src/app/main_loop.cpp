/*
 * Runs the program from a fresh state to the cleared screen at the end. StartUp resets the
 * modules, switches to an account if one was named and draws the main screen; MainLoop then
 * alternates between the pull-down menu and Dispatch, which finds the pick in the main menu table
 * and runs its function. The menu reopens at the kept Pick, and the calculator works on the kept
 * Calc.
 */
#include "app/main_loop.h"
#include <cstdio>
#include "account/account_lock.h"
#include "account/account_file.h"
#include "account/booking_entry.h"
#include "account/booking_table.h"
#include "account/browser.h"
#include "account/current_account.h"
#include "account/debiting.h"
#include "account/standing_order_editor.h"
#include "account/standing_orders.h"
#include "app/help.h"
#include "app/main_menu.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "reports/print_queue.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "tools/editor/editor_files.h"
#include "ui/dialogs.h"
#include "ui/editor_key.h"
#include "ui/window_stack.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/dos.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"
#include "winkit/menu.h"
#include "winkit/screen_store.h"

namespace {
MenuPickValue Pick;
Real48 Calc;
DateTime Today;
// The second last painted. No clock time has the second -1, so setting it makes the next DrawClock
// paint in any case.
int ClockSecond = -1;

const char* const WeekdayNames[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                     "Donnerstag", "Freitag", "Samstag"};

void DrawMainScreen() {
    ClearRect(1, 1, ScreenCols, ScreenRows, MakeAttr(0, 3));
    WriteAt(5, 1, 4, 3, "F1 = Hilfe   F2 = Rechner ");
    char date[48];
    // The remainder keeps the index within the seven names: a 7 reads as Sunday, just as 0 does.
    std::snprintf(date, sizeof date, "%s, den %d.%d.%d", WeekdayNames[Today.DayOfWeek % 7], Today.Day,
                  Today.Month, Today.Year);
    WriteAt(38, 1, 15, 3, date);
    ClockSecond = -1;
    DrawClock();
    WriteCentered(25, 1, 80, 14, 4, " \xAF Finoza  Version 1.5 \xAE ");
}

void NoAccountMessage() {
    CursorOff();
    WarningText text;
    text.Col = 6;
    text.Line1 = "Erst ein Konto w\x84hlen oder Neu anlegen,";
    text.Line2 = "dann eine Funktion starten";
    text.Fg = 12;
    text.Bg = 1;
    WarningBox(14, 12, 66, 15, 15, 1, false, text, 300);
}

// A pick without a table row does nothing, and neither does a row without a function, such as the
// heading "Quit". The account test comes before the cursor is switched on, so a refused entry
// leaves through the message alone.
void Dispatch(MenuPickValue p) {
    const MainMenuEntry* entry = FindMainMenuEntry(p.Major, p.Minor);
    if (entry == nullptr) return;
    if (entry->NeedsAccount && !AccountIsOpen()) {
        NoAccountMessage();
        return;
    }
    if (entry->WithCursor) CursorOn();
    if (entry->Run) entry->Run();
    if (entry->WithCursor) CursorOff();
}
}  // namespace

MenuPickValue MenuPick() { return Pick; }
Real48& CalcResult() { return Calc; }

void DrawClock() {
    int hour = 0, minute = 0, second = 0;
    GetTime(hour, minute, second);
    // As the idle hook this may run many times a second; it writes only when the second has
    // changed.
    if (second == ClockSecond) return;
    ClockSecond = second;
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d:%02d ", hour, minute, second);
    WriteAt(67, 1, 15, 3, clock);
}

// The modules' start-up actions in the program's order: the run-time services, the cursor-shape
// store, the control-key reader, the window stack, the toolkit's units, the field editors, the
// editor's screen selection, the key-confirm line, the booking form's colours, the background
// print task, the calendar's screen selection; then the account book's data, the last child
// run, the choice bar's pick and the main program's own state.
void ResetProgramState() {
    ResetScreen();
    ResetConsole();
    SaveCursorShape();
    InitEditorKey();
    InitWindowStack();
    ResetDialogWindows();
    ResetScreenStore();
    ResetKeyReader();
    ResetMenus();
    ResetFieldReaders();
    InitFieldEditors();
    InitTextEditor();
    InitBookingForm();
    InstallBackgroundPrint();
    InitCalendar();
    ResetAccountFile();
    ResetBookingTable();
    ResetStandingOrders();
    SetDebitHooks({});
    // This clears the hook, so StartUp can install StartCalculator only after the reset.
    SetBrowserCalculatorHook(nullptr);
    RememberStartDirectory();
    UnlockAccount();
    ResetCurrentAccount();
    ResetLastProgramRun();
    SetChoicePick(Choice::None);
    Pick = MenuPickValue{};
    Calc = Real48();
    ClockSecond = -1;
}

void StartUp(const std::vector<std::string>& args) {
    ResetProgramState();
    // Must be set before DrawMainScreen, which prints the date from it.
    Today = Now();
    CursorOff();
    std::string last;
    // Only the last word counts: with "A B" the account file is derived from B.
    for (const std::string& arg : args) last = arg;
    if (!args.empty()) {
        SwitchAccount({.Name = AccountFileFor(last), .File = {}, .Create = false, .Lock = false});
    }
    SetIdleHook(DrawClock);
    SetBrowserCalculatorHook(StartCalculator);
    DrawMainScreen();
    SetKeyClick(true);
}

void MainLoop() {
    for (;;) {
        // The copy in store 1 is taken before the menu draws, so restoring it below removes
        // whatever the menu and the chosen function left. Each pass releases the store again
        // before the next one saves into it.
        SaveScreen(1);
        SetMenuKeyHook(MenuKeyHook);
        MenuPickResult r = RunPullDownMenu(MainMenuDefinition(), MainMenuSettings(), Pick.Major, Pick.Minor);
        Pick = MenuPickValue{static_cast<uint8_t>(r.Major), static_cast<uint8_t>(r.Minor)};
        Dispatch(Pick);
        // Choosing an account forgets the pick, so the next menu starts from 0/0 instead of this
        // heading. It has to follow Dispatch, which still needs the pick.
        if (Pick.Major == KontowahlHeading) Pick = MenuPickValue{};
        RestoreScreen(1);
        ReleaseScreen(1);
        ClockSecond = -1;                  // the restored screen holds an old time
        // Tested last, so the screen store is restored and released on the way out too.
        if (Pick.Major == QuitHeading) return;
    }
}

void ShutDown() {
    if (AccountFileOpen()) CloseAccountFile();
    // Colour and region are set before ClrScr, so the whole screen is cleared in light grey on
    // black, not just the last window in its own colours.
    SetTextAttr(0x07);
    SetConsoleRegion(1, 1, ScreenCols, ScreenRows);
    ClrScr();
    CursorOn();
}
