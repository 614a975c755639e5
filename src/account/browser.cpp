#include "account/browser.h"
#include <algorithm>
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/booking_form.h"
#include "account/booking_table.h"
#include "account/save_retry.h"
#include "account/standing_orders.h"
#include "platform/sound.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"

namespace {
constexpr int ListLines = 12;
constexpr int ListX1 = 2, ListY1 = 9, ListX2 = 79, ListY2 = 20;
constexpr uint8_t BarAttr = 0x4F, LineAttr = 0x1F;

struct Browser {
    int Index = 0;                         // the current booking, 1-based; 0 on an empty account
    int BarLine = ListLines;               // its list line, 1..12
    int Count = 0;                         // bookings in the account
    int Changed = 0;                       // lowest booking changed since the last save, 0 none
};
Browser B;
BrowserCalculatorHook Calculator = nullptr;

int Top() { return B.Index - B.BarLine + 1; }
int ListRow(int line) { return ListY1 + line - 1; }
void Mark(uint8_t attr) { RecolourRect(ListX1, ListRow(B.BarLine), ListX2, ListRow(B.BarLine), attr); }

void DrawList(int top) {
    ClearRect(ListX1, ListY1, ListX2, ListY2, LineAttr);
    for (int line = 1; line <= ListLines && top + line - 1 <= B.Count; ++line)
        DrawBookingLine(line, BookingAt(top + line - 1));
}

// The file's record count, kept within the table: records of an account longer than the
// table stay in the file untouched, and the browser never walks past what it loaded.
int MeasureAccount() {
    SetFileRecordCount(std::min(CountAccountRecords(), BookingCount()));
    return FileRecordCount();
}

void NoteChange(int k) {
    if (B.Changed == 0 || k < B.Changed) B.Changed = k;
}

// Values taken over or typed into an abandoned form stay in the table without a new
// balance; the save re-chains from the first of them, so the file always keeps
// KONTOSTAND(i) = KONTOSTAND(i-1) + EINNAHMEN(i) - AUSGABEN(i).
void SaveChanges() {
    if (B.Changed == 0) return;
    RechainFrom(B.Changed - 1);
    SaveBookings();
    B.Changed = 0;
}

void MoveUp() {
    if (B.Index <= 1) return;
    Mark(LineAttr);
    --B.Index;
    if (B.BarLine > 1) {
        --B.BarLine;
    } else {
        ScrollRectDown(ListX1, ListY1, ListX2, ListY2, 1, LineAttr);
        DrawBookingLine(1, BookingAt(B.Index));
    }
}

void MoveDown() {
    if (B.Index >= B.Count) return;
    Mark(LineAttr);
    ++B.Index;
    if (B.BarLine < ListLines) {
        ++B.BarLine;
    } else {
        ScrollRectUp(ListX1, ListY1, ListX2, ListY2, 1, LineAttr);
        DrawBookingLine(ListLines, BookingAt(B.Index));
    }
}

void GoHome() {
    if (B.Count <= ListLines || B.Index <= ListLines) return;
    B.Index = 1;
    B.BarLine = 1;
    DrawList(1);
}

void GoEnd() {
    if (B.Count <= ListLines || B.Count - B.Index <= ListLines - 1) return;
    Mark(LineAttr);
    B.Index = B.Count;
    B.BarLine = ListLines;
    DrawList(B.Count - ListLines + 1);
}

// The form window opened at the start shows the last booking; after a deletion it shows the
// new last one.
void RefreshStartForm() { ShowBookingFields(BookingAt(B.Count), "1234567"); }

// Return on booking k. True when the browser is to end (VERLASSEN, or Esc on the bar).
bool Correct() {
    const int k = B.Index;
    for (;;) {
        BookingRecord& booking = BookingAt(k);
        booking.NR = static_cast<int16_t>(k);
        const Real48 p = k > 1 ? BookingAt(k - 1).KONTOSTAND : Real48();
        OpenBookingForm(booking);
        if (k > 1) {
            BookingRecord before = booking;
            before.KONTOSTAND = p;
            ShowBookingFields(before, "6");
        }
        int end = EditBookingFields(booking, "2345");
        ExpandShortcut(booking);
        booking.KONTOSTAND = NextBalance(booking, p);
        ShowBookingFields(booking, "6");
        NoteChange(k);
        if (end == 1) {
            CloseBookingForm();
            return false;
        }
        ChoiceBar();
        int pick = ChoicePick();
        if (pick == Choice::ZURÜCK) {      // the same booking again
            CloseBookingForm();
            continue;
        }
        int from = B.Changed;
        SaveChanges();
        if (pick == Choice::WEITER) {
            int top = Top();
            for (int i = std::max(from, top); i <= B.Count && i < top + ListLines; ++i)
                DrawBookingLine(i - top + 1, BookingAt(i));
            CloseBookingForm();            // the start form beneath keeps what it showed
            return false;
        }
        CloseBookingForm();                // VERLASSEN, or Esc on the bar
        return true;
    }
}

// After a deletion the current booking stays where it was (or becomes the new last one),
// and the list is drawn again around it, keeping the bar on its line where it can.
void ShowShortenedAccount() {
    int top = Top();
    B.Count = FileRecordCount();
    B.Index = std::min(B.Index, B.Count);
    if (B.Count <= ListLines) top = 1;
    else top = std::min(top, B.Count - ListLines + 1);
    B.BarLine = B.Index - top + 1;
    DrawList(top);
    RefreshStartForm();
}

void Delete() {
    const int n = MeasureAccount();
    if (n <= 1) return;
    OpenDialogWindow({.X1 = 18, .Y1 = 12, .X2 = 62, .Y2 = 15, .Fg = 15, .Bg = 4,
                      .Border = 2, .Title = "M/ \xAF Datensatz l\x94schen \xAE ", .Shadow = true});
    bool yes = false;
    ReadYesNoField(20, 14, "  Wirklich l\x94schen (J/N) ==>   ", yes);
    if (yes) {
        for (int i = B.Index; i < n; ++i) BookingAt(i) = BookingAt(i + 1);
        SetBookingCount(n - 1);
        SetFileRecordCount(n - 1);
        RenumberAndRechainAll();
        SaveBookingsTruncated();
        B.Changed = 0;
        WriteInWindow(2, 2, 15, 4, "OK  Datensatz gel\x94scht        ");
        Delay(1000);
    }
    CloseDialogWindow();
    if (yes) ShowShortenedAccount();
}
}  // namespace

void SetBrowserCalculatorHook(BrowserCalculatorHook hook) { Calculator = hook; }

void BrowseBookings(Real48& calcResult) {
    AccountWriteLock lock;
    if (!lock) return;
    LoadBookings();                        // what another program saved before the lock counts
    SaveRetryScope retry;
    SetFieldStyle();
    SetChoicePick(Choice::WEITER);
    LoadStandingOrdersReadOnly();          // shortcuts of this account, never another's
    B = Browser{};
    OpenBookingScreen();
    B.Count = MeasureAccount();
    B.Index = B.Count;
    B.BarLine = B.Count >= 1 && B.Count < ListLines ? B.Count : ListLines;
    if (B.Count > 0) {
        OpenBookingForm(BookingAt(B.Index));
    } else {
        BookingRecord empty;
        ClearBooking(empty);
        OpenBookingForm(empty);
    }

    for (;;) {
        if (B.Count > 0) Mark(BarAttr);
        KeyPress key = ReadKeyMouseAsKeys();
        if (key == Key::Esc) break;
        if (key == Key::F2) {
            CursorOff();
            if (Calculator) Calculator(calcResult);
            continue;
        }
        if (B.Count == 0) continue;        // nothing to move to, correct or delete
        switch (key.Meaning()) {
        case Key::Up: MoveUp(); break;
        case Key::Down: MoveDown(); break;
        case Key::PgUp:
            for (int i = 0; i < ListLines - 1; ++i) MoveUp();
            break;
        case Key::PgDn:
            for (int i = 0; i < ListLines - 1; ++i) MoveDown();
            break;
        case Key::Home: GoHome(); break;
        case Key::End: GoEnd(); break;
        case Key::AltE:
            BookingAt(B.Index).EINNAHMEN = calcResult;
            NoteChange(B.Index);
            break;
        case Key::AltA:
            BookingAt(B.Index).AUSGABEN = calcResult;
            NoteChange(B.Index);
            break;
        case Key::Del: Delete(); break;
        case Key::Enter:
            if (Correct()) {
                CloseBookingForm();
                CloseBookingScreen();
                return;
            }
            break;
        default: break;
        }
    }
    CloseBookingForm();
    CloseBookingScreen();
}
