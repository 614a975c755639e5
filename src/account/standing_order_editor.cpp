#include "account/standing_order_editor.h"
#include <string>
#include "account/account_lock.h"
#include "account/account_file.h"
#include "account/current_account.h"
#include "base/dates.h"
#include "account/field_editors.h"
#include "account/save_retry.h"
#include "account/standing_orders.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "ui/dialogs.h"
#include "ui/window_stack.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
constexpr int EntriesPerPage = 15;
constexpr int CreditLine = 0;              // bar position; 1..30 are the entries
constexpr uint8_t BarAttr = 0x4F, ValueAttr = 0x1F;

// A hang-up or SIGTERM while the editor is open saves the table as Esc would; a field being
// typed keeps the value it had. Disarmed around our own save, so that a run-time error inside
// it ends the program without another attempt to write.
bool SaveArmed = false;

// The flag is cleared before the save, so a second call, or one arriving during the editor's own
// save, returns at once.
void SaveOnTermination() {
    if (!SaveArmed) return;
    SaveArmed = false;
    SetSaveFailureHandler(nullptr);        // nobody is left to answer a question
    SaveStandingOrders();
}

struct TerminationSave {
    TerminationSave() {
        AddTerminationAction(SaveOnTermination);
        SaveArmed = true;
    }
    ~TerminationSave() {
        // Disarmed before the action is removed, the reverse of the constructor: the flag is up
        // only while the action is registered.
        SaveArmed = false;
        RemoveTerminationAction(SaveOnTermination);
    }
};

// The credit line, position 0, belongs to page 1. Entry 15 is the last on page 1 and entry 16 the
// first on page 2.
int PageOf(int bar) { return bar > EntriesPerPage ? 2 : 1; }
// Both pages use the same rows: entries 1 and 16 give row 4, entry 30 gives 3 + 14 + 1 = 18.
int RegionRow(int entry) { return 3 + (entry - 1) % EntriesPerPage + 1; }   // rows 4..18

// Where the bar goes for a key; the page follows from the position.
int NextBar(int bar, KeyPress key) {
    // Position within the page, 1 to 15 for an entry: 16 becomes 1 and 30 becomes 15.
    int n = bar - (PageOf(bar) - 1) * EntriesPerPage;
    switch (key.Meaning()) {
    case Key::Up:
        if (bar == CreditLine) return bar;
        if (bar == 1) return CreditLine;
        // Up and Down stop at the page's edge; only PgUp and PgDn cross it, and only from entries
        // 16 and 15.
        return n == 1 ? bar : bar - 1;
    case Key::Down:
        if (bar == CreditLine) return 1;
        return n < EntriesPerPage ? bar + 1 : bar;
    case Key::PgDn: return bar == EntriesPerPage ? EntriesPerPage + 1 : bar;
    case Key::PgUp: return bar == EntriesPerPage + 1 ? EntriesPerPage : bar;
    default: return bar;
    }
}

// RecolourRect gets screen rows, while the form's text uses rows inside the window. The frame lies
// on screen row 6, so inner row 1 is row 7 and entry 1, on inner row 4, is row 10.
void MarkBar(int bar, uint8_t attr) {
    if (bar == CreditLine) {
        RecolourRect(51, 7, 60, 7, attr);
    } else {
        int row = RegionRow(bar) + 6;
        RecolourRect(2, row, 79, row, attr);
    }
}

template <int N>
const std::string& Text(const ShortString<N>& s) {
    return s.Text();
}

template <int N>
KeyPress EditText(ShortString<N>& field, int col, int row, int width) {
    std::string text = Text(field);
    GotoXY(col, row);
    KeyPress end = EditTextField(text, width);
    field = ShortString<N>(text);
    return end;
}

KeyPress EditAmount(Real48& amount, int col, int row) {
    GotoXY(col, row);
    return EditAmountField(amount, 8, 2);
}

void ShowAmount(Real48& amount, int col, int row) {
    GotoXY(col, row);
    ShowAmountField(amount, 8, 2);
}

void ShowText(const std::string& text, int col, int row, int width) {
    GotoXY(col, row);
    ShowTextField(text, width);
}

// Page 2 starts at entry 16, which lands on row 4 again, so drawing a page covers the fields of
// the other one.
void ShowPage(int page) {
    for (int n = 1; n <= EntriesPerPage; ++n) {
        StandingOrderEntry& e = StandingOrder((page - 1) * EntriesPerPage + n);
        int row = 3 + n;
        ShowText(Text(e.KÜRZEL), 2, row, 5);
        ShowText(Text(e.KLARTEXT), 9, row, 25);
        ShowAmount(e.EINNAHMEN, 36, row);
        ShowAmount(e.AUSGABEN, 49, row);
        ShowText(Text(e.ART), 61, row, 1);
        ShowText(Text(e.WANN), 65, row, 10);
    }
}

// The comparison is exact: a small "m" or an empty field is refused.
bool ValidArt(const std::string& art) { return art == "M" || art == "V" || art == "H" || art == "J"; }

bool ValidWann(const std::string& wann) { return ParseDate(wann).Error == 0; }

void EditCreditLimit() {
    CursorOn();
    MarkBar(CreditLine, ValueAttr);
    // Like a text field, the limit is edited as a copy and stored afterwards.
    Real48 limit = CreditLimit();
    EditAmount(limit, 51, 1);
    SetCreditLimit(limit);
    CursorOff();
}

// The fields of one entry in order; Esc after any of them ends the entry, but ART and WANN
// are offered again until they are valid, whatever ended them.
void EditEntryFields(StandingOrderEntry& e, int row) {
    if (EditText(e.KÜRZEL, 2, row, 5).Cancels()) return;
    if (EditText(e.KLARTEXT, 9, row, 25).Cancels()) return;
    if (EditAmount(e.EINNAHMEN, 36, row).Cancels()) return;
    if (EditAmount(e.AUSGABEN, 49, row).Cancels()) return;
    KeyPress end;
    do end = EditText(e.ART, 61, row, 1);
    while (!ValidArt(Text(e.ART)));
    if (end.Cancels()) return;
    ShortString<10> before = e.WANN;
    do EditText(e.WANN, 65, row, 10);
    while (!ValidWann(Text(e.WANN)));
    // A WANN left as it was keeps its anchor, so passing through the field undoes no day.
    if (e.WANN != before) TakeTypedWann(e);
}

void EditEntry(int k) {
    MarkBar(k, ValueAttr);
    CursorOn();
    EditEntryFields(StandingOrder(k), RegionRow(k));
    CursorOff();
}
}  // namespace

void InitFieldEditors() { ResetFieldEditors(); }

void EditStandingOrders() {
    AccountWriteLock lock;
    if (!lock) return;
    SaveRetryScope retry;
    RunStandingOrders(true);
    TerminationSave onTermination;
    WindowStyle style;
    style.TextAttr = 0x1E;
    style.FrameAttr = 0x1E;
    style.FrameChars = "\xC9\xBB\xC8\xBC\xCD\xCD\xBA\xBA";   // ╔╗╚╝══║║
    style.Title = " \xAF " + ShownAccountName() + " \xAE ";
    OpenStyledWindow(1, 6, 80, 25, style);
    GotoXY(2, 1);
    ConsoleWrite("Bitte geben Sie Ihren Konto-Mindestbetrag ein : ");
    GotoXY(60, 1);
    ConsoleWrite(" " + CurrencyLabel());
    GotoXY(2, 2);
    ConsoleWrite("K\x9ARZEL         KLARTEXT           EINNAHMEN    AUSGABEN   ART     WANN");
    SetTextAttr(ValueAttr);
    Real48 limit = CreditLimit();
    ShowAmount(limit, 51, 1);
    SetCreditLimit(limit);
    ShowPage(1);

    int bar = CreditLine;
    for (;;) {
        MarkBar(bar, BarAttr);
        KeyPress key = ReadKeyMouseAsKeys();
        if (key == Key::Esc) break;
        if (key == Key::Enter) {
            if (bar == CreditLine) EditCreditLimit();
            else EditEntry(bar);
            continue;
        }
        int next = NextBar(bar, key);
        if (next == bar) continue;
        MarkBar(bar, ValueAttr);
        if (PageOf(next) != PageOf(bar)) ShowPage(PageOf(next));
        bar = next;
    }
    SaveArmed = false;
    SaveStandingOrders();
    CloseWindow();
}
