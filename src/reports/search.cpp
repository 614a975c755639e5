/*
 * Asks for a booking number, a date or a purpose pattern, then steps through the matching bookings
 * one key press at a time. SearchBookings turns the answers into a SearchCriterion and closes its
 * own windows before ListSearchHits opens the list. That loop reads the records once, tests them
 * in the order read with IsSearchHit, adds a hit to both running sums and hands it to ShowHit.
 * Purposes go through Matcher, which remembers the position pairs it has worked out.
 */
#include "reports/search.h"
#include <algorithm>
#include <vector>
#include "account/account_file.h"
#include "account/booking_record.h"
#include "account/standing_orders.h"
#include "base/real48.h"
#include "reports/evaluation.h"
#include "ui/dialogs.h"
#include "winkit/date_field.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/fields.h"
#include "winkit/key_reader.h"
#include "winkit/menu.h"

namespace {
uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// One step of the match from text position ti and pattern position pi (0-based; ti may lie
// behind the text after a ? there). Results are kept per position pair, so runs of * cost
// no more than the table.
class Matcher {
public:
    // One cell per pair of text and pattern position: text "ABC" with pattern "A*" gives 6 rows of
    // 3 cells, all Unknown at first.
    Matcher(const std::string& text, const std::string& pattern)
        : T(text), P(pattern), Rows(text.size() + pattern.size() + 1),
          Memo(Rows * (pattern.size() + 1), Unknown) {}

    bool From(size_t ti, size_t pi) {
        // The reference stays valid while Step calls From again, because Memo is not resized after
        // construction.
        int8_t& known = Memo[ti * (P.size() + 1) + pi];
        if (known == Unknown) known = Step(ti, pi) ? 1 : 0;
        return known == 1;
    }

private:
    static constexpr int8_t Unknown = -1;

    bool Step(size_t ti, size_t pi) {
        for (;;) {
            // A ? behind the end still moves ti on, hence >= and not ==: "AB?" on "AB" arrives at
            // ti 3, pi 3 and matches.
            if (ti >= T.size() && pi >= P.size()) return true;
            if (pi >= P.size()) return false;
            char p = P[pi];
            if (p == '*') {
                if (pi + 1 == P.size()) return true;
                // Tries the rest of the pattern at the remaining characters in turn: "*ETE" on
                // "MIETE" fails at k = 0 and 1 and matches at k = 2.
                for (size_t k = ti; k < T.size(); ++k)
                    if (From(k, pi + 1)) return true;
                return false;
            }
            if (p != '?') {
                if (ti >= T.size()) return false;
                if (Fold(static_cast<uint8_t>(T[ti])) != Fold(static_cast<uint8_t>(p))) return false;
            }
            ++ti;
            ++pi;
        }
    }

    // Only references are held, so both strings must outlive the Matcher; MatchWildcard uses it
    // within a single expression.
    const std::string& T;
    const std::string& P;
    // Must stay declared before Memo: members are initialised in declaration order, and Memo's
    // size is computed from Rows.
    size_t Rows;
    std::vector<int8_t> Memo;
};

// The blanks are wider than the key hint ShowHit centres on this row, so nothing of it remains.
void BlankHint() { WriteCentered(25, 1, 80, 7, 7, std::string(63, ' ')); }

// A box of the list: magenta on white, double frame, one line, the tone, the confirmation.
void HitListBox(int x1, int y1, int x2, int y2, const char* text) {
    OpenDialogWindow({.X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2, .Fg = 5, .Bg = 7, .Border = 2,
                      .Shadow = true});
    WriteInWindow(2, 1, 5, 7, text);
    Beep(400);
    KeyConfirmLine(25);
    CloseDialogWindow();
    BlankHint();
}

void ShowHit(int line, const BookingRecord& r, Real48 income, Real48 expense) {
    WriteInWindow(2, line, 15, 5, std::to_string(r.NR));
    WriteInWindow(7, line, 15, 5, FormatDatum(r.DATUM));
    WriteInWindow(17, line, 15, 5, r.VERWENDUNGSZWECK.Text());
    // An amount longer than its column moves the ones after it, so no digit is written over.
    int next = 0;
    // Keeps one blank between columns: a text of 11 characters at 44 sets next to 56, so the
    // expense starts there instead of at 55.
    auto put = [&next](int col, int row, int fg, const std::string& text) {
        col = std::max(col, next);
        WriteInWindow(col, row, fg, 5, text);
        next = col + static_cast<int>(text.size()) + 1;
    };
    put(44, line, 15, FormatFixed(r.EINNAHMEN, 5, 2));
    put(55, line, 15, FormatFixed(r.AUSGABEN, 5, 2));
    put(65, line, 15, FormatFixed(r.KONTOSTAND, 6, 2));
    // The sums are a new row; without the reset they would be pushed behind the balance column.
    next = 0;
    WriteInWindow(1, 17, 15, 5, std::string(76, ' '));
    put(2, 17, 10, "Summe der Einnahmen : " + FormatFixed(income, 5, 2) + " " + CurrencyLabel());
    // The window ends at column 76: a sum too long for its place starts earlier, as far as the
    // income's sum lets it, so no letter of "EUR" is cut off.
    std::string expenses = "Summe der Ausgaben : " + FormatFixed(expense, 5, 2) + " " + CurrencyLabel();
    // With a three-letter currency an amount of 11 characters makes a text of 36, so it starts at
    // 41 and ends at 76.
    put(std::min(42, 77 - static_cast<int>(expenses.size())), 17, 10, expenses);
    WriteCentered(25, 1, 80, 0, 7, "         Beliebige [ Taste ] bet\x84tigen  ESC=Ende         ");
}

// The small window under the choice that holds a reader, titled with the record count.
void OpenReaderWindow(int x1, int x2, const std::string& title) {
    OpenDialogWindow({.X1 = x1, .Y1 = 19, .X2 = x2, .Y2 = 22, .Fg = 15, .Bg = 4, .Border = 1,
                      .Shadow = true});
    WriteCentered(19, x1, x2, 15, 4, title);
}

// Closes the reader window first, then the evaluation window under it.
void CloseBoth() {
    CloseDialogWindow();
    CloseDialogWindow();
}
}  // namespace

bool MatchWildcard(const std::string& text, const std::string& pattern) {
    // Has to be caught here, because Matcher lets an empty pattern match only an empty text.
    if (pattern.empty()) return true;
    return Matcher(text, pattern).From(0, 0);
}

bool IsSearchHit(const BookingRecord& record, const SearchCriterion& c) {
    switch (c.Kind) {
    case SearchCriterion::By::Number: return record.NR == c.Number;
    case SearchCriterion::By::Date: return record.DATUM == c.Date;
    case SearchCriterion::By::Purpose: return MatchWildcard(record.VERWENDUNGSZWECK.Text(), c.Pattern);
    }
    return false;
}

void SearchBookings() {
    LoadStandingOrdersReadOnly();          // the account's currency
    CursorOff();
    SetFieldStyle();
    int count = CountAccountRecords();
    std::string n = std::to_string(count);
    // The digits of the count set both the field's length and the window's width: 250 records give
    // d = 3 and a right edge at 64.
    int d = static_cast<int>(n.size());
    std::string title = " \xAF " + n + " Datens\x84tze \xAE ";

    OpenEvaluationWindow();
    int kind = HorizontalChoice(21, 15, "  Nummer    Datum    Verwendungszweck  ", 1);
    SearchCriterion c;
    KeyPress key = KeyPress::Of(Key::Esc);
    switch (kind) {
    case 1: {
        OpenReaderWindow(20, 61 + d, title);
        long number = 0;
        key = ReadNumberField(28, 21, "DatensatzNummer ==> ", d, 1, count, number);
        c.Kind = SearchCriterion::By::Number;
        c.Number = static_cast<int>(number);
        CloseBoth();
        break;
    }
    case 2: {
        OpenReaderWindow(20, 61 + d, title);
        WriteAt(23, 21, 15, 4, "Datensatzdatum ==>");
        std::string date = "000000";
        CursorOn();
        key = ReadDateField(45, 21, MakeAttr(0, 7), date, true, IsDatum);   // the window's (25, 2)
        CursorOff();
        c.Kind = SearchCriterion::By::Date;
        c.Date = date;
        CloseBoth();
        break;
    }
    case 3: {
        OpenReaderWindow(10, 71 + d, title + "    Wildcards * und ? erlaubt");
        std::string pattern;
        key = ReadTextField(14, 21, "Verwendungszweck ==>    ", 25, pattern);
        c.Kind = SearchCriterion::By::Purpose;
        c.Pattern = pattern;
        CloseBoth();
        break;
    }
    // Without a choice of 1 to 3 no reader window was opened, so only one window is closed.
    default: CloseDialogWindow(); return;
    }
    CursorOff();
    if (!key.Cancels()) ListSearchHits(c);
}

void ListSearchHits(const SearchCriterion& criterion) {
    CursorOff();
    std::vector<BookingRecord> records = ReadAccountRecords();
    OpenDialogWindow({.X1 = 2, .Y1 = 7, .X2 = 77, .Y2 = 23, .Fg = 15, .Bg = 5, .Border = 0,
                      .Shadow = true});
    WriteInWindow(1, 1, 15, 5, " NR    DATUM        VERWENDUNGSZWECK       EINNAHMEN  AUSGABEN  KONTOSTAND");
    int line = 3, hits = 0;
    Real48 income, expense;
    for (size_t i = 0; i < records.size(); ++i) {
        const BookingRecord& r = records[i];
        if (IsSearchHit(r, criterion)) {
            // Added before ShowHit, so the sums on screen include the hit being shown.
            income += r.EINNAHMEN;
            expense += r.AUSGABEN;
            ShowHit(line, r, income, expense);
            ++hits;
            // Esc leaves the list at once, without the closing box, and has to take the window and
            // the hint away itself.
            if (ReadKeyMouseAsKeys() == Key::Esc) {
                CloseDialogWindow();
                BlankHint();
                return;
            }
            ++line;
        }
        // Tested for the last record whether or not it is a hit itself, so the box appears once,
        // after the last hit has been confirmed.
        if (i + 1 == records.size() && hits > 0)
            HitListBox(22, 3, 55, 5, "Kein weiterer Eintrag gefunden");
        if (line > 15) {
            line = 15;
            ScrollRectUp(2, 9, 77, 22, 1, MakeAttr(15, 5));
        }
    }
    // Also reached with an empty account, where the loop does not run at all.
    if (hits == 0) HitListBox(18, 15, 60, 17, "Sorry, ich habe keinen Eintrag gefunden");
    CloseDialogWindow();
}
