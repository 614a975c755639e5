/*
 * Holds the main menu as one table, with the small functions that start some of its entries.
 * MainMenuDefinition gives the texts to the menu toolkit, and FindMainMenuEntry turns a picked
 * heading and item number back into the table row. These numbers are counted from the order of the
 * rows and stored nowhere in them, so moving a row changes what a pick means.
 */
#include "app/main_menu.h"
#include "account/account_file.h"
#include "account/account_select.h"
#include "account/booking_entry.h"
#include "account/booking_table.h"
#include "account/browser.h"
#include "account/current_account.h"
#include "account/standing_order_editor.h"
#include "app/main_loop.h"
#include "reports/bar_chart.h"
#include "reports/print.h"
#include "reports/search.h"
#include "reports/statistics.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "tools/editor/editor_files.h"
#include "tools/free_memory.h"
#include "tools/shell.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
void NewAccount() {
    // The outcome of NewAccountName is read from the choice pick. With ZURÜCK set beforehand, a
    // run that leaves the pick alone still goes on to EnterNewAccount; any choice other than
    // WEITER or ZURÜCK ends here.
    SetChoicePick(Choice::ZURÜCK);
    NewAccountName();
    if (ChoicePick() == Choice::WEITER || ChoicePick() == Choice::ZURÜCK)     // a file was made
        EnterNewAccount();
}

void ReadAccount() {
    SetFileRecordCount(CountAccountRecords());
    // A full book is refused before it is loaded: exactly BookingCapacity records already bring
    // the warning, one record fewer still opens the booking form.
    if (FileRecordCount() >= BookingCapacity) {
        CapacityWarning(FileRecordCount(), false);
        return;
    }
    LoadBookings();
    EnterBookings();
}

void ChangeAccount() {
    LoadBookings();
    BrowseBookings(CalcResult());
}

void DeleteAccount() {
    RememberAccountName();
    DeleteAccountFile();
}

// The table's functions take no arguments, so this wrapper hands over the shared result.
void RunCalculator() { StartCalculator(CalcResult()); }

// Stays until a key or a mouse button; moving the mouse is no key.
void AboutBox() {
    OpenDialogWindow({.X1 = 5, .Y1 = 13, .X2 = 32, .Y2 = 21, .Fg = 12, .Bg = 1,
                      .Border = 3, .Title = "M/ \xAF INFORMATION \xAE "});
    WriteInWindow(2, 2, 15, 1, "Finoza Version 1.5");
    CursorOff();
    while (ReadKey().IsMouseMove()) {
    }
    CloseDialogWindow();
}

// Names for true, so that a set flag in the table says which column it belongs to.
constexpr bool Account = true, Cursor = true;

// An item's number is its place below its heading: "Drucken" is the fourth row under the third
// heading, so its pick is 3/4. A heading added or moved shifts the numbers after it, and
// KontowahlHeading and QuitHeading must then be changed to match.
constexpr MainMenuEntry Entries[] = {
    // text                 needs account  cursor  function        help
    {"\\  Kontowahl  ",     false,         false,  ChooseAccount,      0},
    {"\\  Konten  ",        false,         false,  nullptr,            1},
    {"Neu     ",            false,         false,  NewAccount,         4},
    {"Einlesen",            Account,       false,  ReadAccount,        5},
    {"Aendern ",            Account,       false,  ChangeAccount,      6},
    {"L\x94schen ",         false,         false,  DeleteAccount,      7},
    {"\\  Optionen   ",     false,         false,  nullptr,            2},
    {"Abk\x81rzungen",      Account,       Cursor, EditStandingOrders, 8},
    {"Grafik     ",         Account,       false,  ShowBarChart,       9},
    {"Suchen     ",         Account,       false,  SearchBookings,    10},
    {"Drucken    ",         Account,       false,  PrintBookings,     11},
    {"Info-Stat. ",         Account,       false,  ShowInfoStatistics, 12},
    {"\\  Diverses   ",     false,         false,  nullptr,            3},
    {"Rechner ",            false,         false,  RunCalculator,     13},
    {"Speicher",            false,         false,  ShowFreeMemory,    14},
    {"OS-Shell",            false,         Cursor, RunDosShell,       15},
    {"Editor  ",            false,         Cursor, RunTextEditor,     16},
    {"Kalender",            false,         false,  ShowCalendar,      17},
    {"Info    ",            false,         false,  AboutBox,          18},
    {"\\  Quit  ",          false,         false,  nullptr,           -1},
};

// Reads the first character unchecked, so no row may have a null text.
bool IsHeading(const MainMenuEntry& e) { return e.Text[0] == '\\'; }
}  // namespace

std::span<const MainMenuEntry> MainMenuEntries() { return Entries; }

// Counts along the table until both numbers match. A heading sets the item back to 0, so 3/0 is
// "Optionen" itself and 3/1 the row below it. The first row already makes the heading 1, so the
// empty pick 0/0 finds nothing and gives nullptr.
const MainMenuEntry* FindMainMenuEntry(int major, int minor) {
    int heading = 0, item = 0;
    for (const MainMenuEntry& e : Entries) {
        if (IsHeading(e)) {
            ++heading;
            item = 0;
        } else {
            ++item;
        }
        if (heading == major && item == minor) return &e;
    }
    return nullptr;
}

const std::vector<std::string>& MainMenuDefinition() {
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::vector<std::string> definition = [] {
        std::vector<std::string> d;
        for (const MainMenuEntry& e : Entries) d.emplace_back(e.Text);
        // Two backslashes in memory; a heading has one, followed by a blank.
        d.emplace_back("\\\\");
        return d;
    }();
    return definition;
}

// Esc only closes a submenu: "Quit" is the one way out.
MenuSettings MainMenuSettings() {
    return MenuSettings{.Col = 5, .Row = 2, .Frame = 2, .Gap = 2,
                        .NormalAttr = MakeAttr(15, 1), .HotAttr = MakeAttr(14, 1),
                        .SelectedAttr = MakeAttr(14, 5), .FrameAttr = MakeAttr(15, 1)};
}
