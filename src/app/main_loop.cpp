#include "app/main_loop.h"
#include <cstdio>
#include "account/account_file.h"
#include "account/account_select.h"
#include "account/booking_entry.h"
#include "account/booking_table.h"
#include "account/browser.h"
#include "account/current_account.h"
#include "account/debiting.h"
#include "account/standing_order_editor.h"
#include "account/standing_orders.h"
#include "app/help.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "tools/free_memory.h"
#include "tools/shell.h"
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
int ClockSecond = -1;

const char* const WeekdayNames[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                     "Donnerstag", "Freitag", "Samstag"};

const std::vector<std::string> MainMenuDefinition = {
    "\\  Kontowahl  ",
    "\\  Konten  ",    "Neu     ",       "Einlesen",    "Aendern ",    "L\x94schen ",
    "\\  Optionen   ", "Abk\x81rzungen", "Grafik     ", "Suchen     ", "Drucken    ", "Info-Stat. ",
    "\\  Diverses   ", "Rechner ",       "Speicher",    "OS-Shell",    "Editor  ",    "Kalender",
    "Info    ",
    "\\  Quit  ",
    "\\\\",
};

// Esc only closes a submenu: "Quit" is the one way out.
constexpr MenuSettings MainMenuSettings{.Col = 5, .Row = 2, .Frame = 2, .Gap = 2,
                                        .NormalAttr = MakeAttr(15, 1), .HotAttr = MakeAttr(14, 1),
                                        .SelectedAttr = MakeAttr(14, 5), .FrameAttr = MakeAttr(15, 1)};

void DrawMainScreen() {
    ClearRect(1, 1, ScreenCols, ScreenRows, MakeAttr(0, 3));
    WriteAt(5, 1, 4, 3, "F1 = Hilfe   F2 = Rechner ");
    char date[48];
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

bool MouseMoved(int key) {
    return !LastKeyWasChar() && (key == Key::MouseUp || key == Key::MouseDown ||
                                 key == Key::MouseLeftward || key == Key::MouseRightward);
}

// Stays until a key or a mouse button; moving the mouse is no key.
void AboutBox() {
    OpenDialogWindow({.X1 = 5, .Y1 = 13, .X2 = 32, .Y2 = 21, .Fg = 12, .Bg = 1,
                      .Border = 3, .Title = "M/ \xAF INFORMATION \xAE "});
    WriteInWindow(2, 2, 15, 1, "Finoza Version 1.5");
    CursorOff();
    while (MouseMoved(ReadKey())) {
    }
    CloseDialogWindow();
}

bool NeedsAccount(MenuPickValue p) {
    return (p.Major == 2 && (p.Minor == 2 || p.Minor == 3)) || p.Major == 3;
}

bool CursorOnFor(MenuPickValue p) {
    return (p.Major == 3 && p.Minor == 1) || (p.Major == 4 && (p.Minor == 3 || p.Minor == 4));
}

void EnterForReading() {
    SetFileRecordCount(CountAccountRecords());
    if (FileRecordCount() >= BookingCapacity) {
        CapacityWarning(FileRecordCount(), false);
        return;
    }
    LoadBookings();
    EnterBookings();
}

void RunPick(MenuPickValue p) {
    switch (p.Major * 10 + p.Minor) {
    case 10: ChooseAccount(); break;
    case 21:
        SetChoicePick(2);
        NewAccountName();
        if (ChoicePick() == 1 || ChoicePick() == 2) {
            SetAccountOpen(true);
            EnterNewAccount();
        }
        break;
    case 22: EnterForReading(); break;
    case 23:
        LoadBookings();
        BrowseBookings(Calc);
        break;
    case 24:
        SavedAccountName() = AccountName();
        DeleteAccountFile();
        break;
    case 31: EditStandingOrders(); break;
    case 41: StartCalculator(Calc); break;
    case 42: ShowFreeMemory(); break;
    case 43: RunDosShell(); break;
    case 45: ShowCalendar(); break;
    case 46: AboutBox(); break;
    default: break;                        // evaluations and the other tools
    }
}

void Dispatch(MenuPickValue p) {
    if (NeedsAccount(p) && !AccountIsOpen()) {
        NoAccountMessage();
        return;
    }
    bool cursor = CursorOnFor(p);
    if (cursor) CursorOn();
    RunPick(p);
    if (cursor) CursorOff();
}
}  // namespace

MenuPickValue MenuPick() { return Pick; }
Real48& CalcResult() { return Calc; }

void DrawClock() {
    int hour = 0, minute = 0, second = 0;
    GetTime(hour, minute, second);
    if (second == ClockSecond) return;
    ClockSecond = second;
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d:%02d ", hour, minute, second);
    WriteAt(67, 1, 15, 3, clock);
}

void StartUp(const std::vector<std::string>& args) {
    SaveCursorShape();
    InitEditorKey();
    InitWindowStack();
    InitFieldEditors();
    InitBookingForm();
    ResetDialogWindows();
    ResetScreenStore();
    ResetKeyReader();
    ResetMenus();
    ResetFieldReaders();
    ResetBookingTable();
    ResetStandingOrders();
    SetDebitHooks({});
    InitCalendar();
    RememberStartDirectory();

    Today = Now();
    CursorOff();
    Calc = Real48();
    ResetCurrentAccount();
    std::string last;
    for (const std::string& arg : args) last = arg;
    if (!args.empty()) {
        AccountName() = last + ".kon";
        SetAccountOpen(static_cast<bool>(OpenAccountFile(AccountName())));
    }
    SetIdleHook(DrawClock);
    DrawMainScreen();
    SetKeyClick(true);
    Pick = MenuPickValue{};
}

void MainLoop() {
    for (;;) {
        SaveScreen(1);
        SetMenuKeyHook(MenuKeyHook);
        MenuPickResult r = RunPullDownMenu(MainMenuDefinition, MainMenuSettings, Pick.Major, Pick.Minor);
        Pick = MenuPickValue{static_cast<uint8_t>(r.Major), static_cast<uint8_t>(r.Minor)};
        Dispatch(Pick);
        if (Pick.Major == 1) Pick = MenuPickValue{};
        RestoreScreen(1);
        ReleaseScreen(1);
        ClockSecond = -1;                  // the restored screen holds an old time
        if (Pick.Major == 5) return;
    }
}

void ShutDown() {
    if (AccountFileOpen()) CloseAccountFile();
    SetTextAttr(0x07);
    SetConsoleRegion(1, 1, ScreenCols, ScreenRows);
    ClrScr();
    CursorOn();
}
