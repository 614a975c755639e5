/*
 * Gathers the key figures of the open account and shows them on one screen until a key is pressed.
 * ShowInfoStatistics loads the standing orders first, because the rows need the currency, then
 * passes the records to ComputeStatistics, which finds the last balance and the four extremes in
 * one pass. AmountRow and ExtremeRows lay the result out, with dates put into readable form by
 * StatisticsDate.
 */
#include "reports/statistics.h"
#include <algorithm>
#include <cstdint>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/current_account.h"
#include "account/standing_orders.h"
#include "base/dates.h"
#include "base/real48.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "reports/evaluation.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Value, date and purpose are replaced together, so they describe the same booking; the caller
// picks which amount counts.
void Take(Extreme& e, const BookingRecord& r, Real48 value) {
    e.Value = value;
    e.DATUM = r.DATUM.Text();
    e.VERWENDUNGSZWECK = r.VERWENDUNGSZWECK.Text();
}

void Label(int row, const char* text) { WriteInWindow(10, row, 15, 5, text); }

// An amount in yellow at 36 with the currency, then "am" and the date in white. An amount longer
// than its ten columns moves what follows, so none of its digits is written over.
void AmountRow(int row, const char* label, Real48 value, const std::string& date) {
    Label(row, label);
    std::string amount = FormatFixed(value, 6, 2);
    // An amount of 12 characters gives a shift of 2: the currency moves from 47 to 49, "am" to 54
    // and the date to 58.
    int shift = std::max(0, static_cast<int>(amount.size()) - 10);
    WriteInWindow(36, row, 14, 5, amount);
    WriteInWindow(47 + shift, row, 14, 5, CurrencyLabel());
    WriteInWindow(52 + shift, row, 15, 5, "am");
    WriteInWindow(56 + shift, row, 15, 5, date);
}

// Takes up two rows, row and row + 1, so callers have to step by two.
void ExtremeRows(int row, const char* label, const Extreme& e, int year) {
    AmountRow(row, label, e.Value, StatisticsDate(e.DATUM, year));
    Label(row + 1, "Grund               : ");
    WriteInWindow(36, row + 1, 15, 5, e.VERWENDUNGSZWECK);
}
}  // namespace

AccountStatistics ComputeStatistics(const std::vector<BookingRecord>& records) {
    AccountStatistics s;
    s.Count = static_cast<int>(records.size());
    s.LowestBalance.Value = Real48::FromDouble(1e8);
    s.HighestExpense.Value = Real48::FromDouble(-1e8);
    for (const BookingRecord& r : records) {
        if (r.KONTOSTAND >= s.HighestBalance.Value) Take(s.HighestBalance, r, r.KONTOSTAND);
        if (r.KONTOSTAND < s.LowestBalance.Value) Take(s.LowestBalance, r, r.KONTOSTAND);
        // With a start of 0, >= lets a booking without income set the entry, so an account that
        // holds only expenses still gets a date and purpose here.
        if (r.EINNAHMEN >= s.HighestIncome.Value) Take(s.HighestIncome, r, r.EINNAHMEN);
        if (r.AUSGABEN > s.HighestExpense.Value) Take(s.HighestExpense, r, r.AUSGABEN);
    }
    // back() must not be called on an empty vector; without records the last balance and date keep
    // their defaults. Last means last in the list, not latest by date.
    if (!records.empty()) {
        s.LastBalance = records.back().KONTOSTAND;
        s.LastDate = records.back().DATUM.Text();
    }
    return s;
}

std::string StatisticsDate(const std::string& datum, int currentYear) {
    // Only the length and the two year digits are checked; day and month are copied as they stand.
    // "150397" becomes "15.03.1997" when the current year is 2024.
    if (datum.size() == 6 && IsDigit(datum[4]) && IsDigit(datum[5])) {
        int twoDigits = (datum[4] - '0') * 10 + (datum[5] - '0');
        return datum.substr(0, 2) + "." + datum.substr(2, 2) + "." +
               std::to_string(ExpandTwoDigitYear(twoDigits, currentYear));
    }
    std::string s = datum;
    // Limiting the position to the length keeps insert from throwing on short text: "1503" turns
    // into "15.03", "15.03." and then "15.03.19".
    auto insert = [&s](size_t at, const char* text) { s.insert(std::min(at, s.size()), text); };
    insert(2, ".");
    insert(5, ".");
    insert(6, "19");
    return s;
}

void ShowInfoStatistics() {
    LoadStandingOrdersReadOnly();          // the account's currency
    AccountStatistics s = ComputeStatistics(ReadAccountRecords());
    uint64_t bytes = 0;
    // A size that cannot be read is shown as -1.
    long long size = FileSize(AccountFileName(), bytes) ? static_cast<long long>(bytes) : -1;
    int year = Now().Year;

    CursorOff();
    OpenDialogWindow({.X1 = 2, .Y1 = 7, .X2 = 77, .Y2 = 23, .Fg = 15, .Bg = 5, .Border = 2,
                      .Title = "M/ \xAF INFO und STATISTIK \xAE ", .Shadow = true});
    Label(2, "Name der Datei      :");
    WriteInWindow(40, 2, 15, 5, ShownAccountName());
    // The literal is split because a hex escape takes in all hex digits that follow, and the "e"
    // would become part of it.
    Label(3, "Gr\x94\xE1" "e der Datei     :");
    WriteInWindow(40, 3, 15, 5, std::to_string(size));
    WriteInWindow(47, 3, 15, 5, "Bytes");
    Label(4, "Anzahl der Eintr\x84ge : ");
    WriteInWindow(40, 4, 15, 5, std::to_string(s.Count));
    WriteInWindow(47, 4, 15, 5, "Buchungen");
    Label(5, "Noch freie Eintr\x84ge : ");
    WriteInWindow(40, 5, 15, 5, std::to_string(BookingCapacity - s.Count));
    WriteInWindow(47, 5, 15, 5, "Buchungen");
    AmountRow(7, "Letzter Kontostand  : ", s.LastBalance, StatisticsDate(s.LastDate, year));
    ExtremeRows(8, "H\x94" "chster Kontostand : ", s.HighestBalance, year);
    ExtremeRows(10, "Tiefster Kontostand : ", s.LowestBalance, year);
    ExtremeRows(12, "H\x94" "chste Einnahme    : ", s.HighestIncome, year);
    ExtremeRows(14, "H\x94" "chste Ausgabe     : ", s.HighestExpense, year);
    KeyConfirmLine(25);
    CloseDialogWindow();
}
