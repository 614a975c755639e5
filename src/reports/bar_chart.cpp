/*
 * Sums the income and expense of one month or one year and draws them as two horizontal bars on a
 * shared scale. ShowBarChart drives it: the user picks the kind of period, ChoosePeriod fills a
 * Period, Counts filters the account's bookings by it, and DrawChart paints the two sums.
 * ScaleBars brings both to the same power of ten, so that their lengths can be compared. The year
 * list and the way back from a chosen item to its year both rest on ChartFirstYear.
 */
#include "reports/bar_chart.h"
#include <algorithm>
#include <cmath>
#include "account/current_account.h"
#include "account/standing_orders.h"
#include "base/real48.h"
#include "platform/sound.h"
#include "reports/evaluation.h"
#include "ui/dialogs.h"
#include "ui/window_stack.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/menu.h"

namespace {
// The texts are cp437. The blank at the end separates name and year in Period::Label; ChoosePeriod
// cuts it off for the list.
const char* const MonthNames[12] = {"Januar ", "Februar ", "M\x84rz ",    "April ",   "Mai ",      "Juni ",
                                    "Juli ",   "August ",  "September ", "Oktober ", "November ", "Dezember "};

std::string TwoDigits(int n) {
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Label indexes MonthNames with Month - 1, so a monthly period needs a Month from 1 to 12. January
// 1995 gives "Januar 95", the whole year "1995".
struct Period {
    bool Monthly = true;
    int Month = 1;                         // 1..12
    int Year = 1995;                       // four digits
    std::string Label() const {
        return Monthly ? MonthNames[Month - 1] + TwoDigits(Year % 100) : std::to_string(Year);
    }
};

// Month and year are compared as text, at offsets 2 and 4 of the date: "150395" counts for March
// 1995. A date too short for a part yields an empty string, which matches no two digits, so that
// booking is left out.
bool Counts(const std::string& datum, const Period& p) {
    std::string month = datum.size() >= 4 ? datum.substr(2, 2) : std::string();
    std::string year = datum.size() >= 6 ? datum.substr(4, 2) : std::string();
    if (year != TwoDigits(p.Year % 100)) return false;
    return !p.Monthly || month == TwoDigits(p.Month);
}

constexpr uint8_t ChartAttr = 0x5E;

// A bar cell is one column, counted from column 9, so scale, ticks and bars must keep the same
// left edge: a length of 60 fills columns 9 to 68, up to the mark at 69.
void DrawChart(const Period& p, Real48 income, Real48 expense) {
    WriteAtAttr(9, 9, ChartAttr, "0    5    10   15   20   25   30   35   40   45   50   55   60");
    for (int col = 9; col <= 69; ++col) WriteAtAttr(col, 10, ChartAttr, (col - 9) % 5 == 0 ? "\xC1" : "\xC4");
    const std::string axis = "\xDA\xB3\xB3\xB3\xB3\xB4\xB3\xB3\xB3\xB3";   // ┌││││┤││││
    for (int i = 0; i < 10; ++i) WriteAtAttr(8, 10 + i, ChartAttr, axis.substr(static_cast<size_t>(i), 1));
    std::string label = p.Label();
    // The label runs downwards, centred on row 15: "Januar 95" has 9 characters and takes rows 11
    // to 19.
    int top = 15 - static_cast<int>(label.size()) / 2;
    for (size_t i = 0; i < label.size(); ++i)
        WriteAtAttr(6, top + static_cast<int>(i), ChartAttr, label.substr(i, 1));
    ChartBar in, out;
    ScaleBars(income.Value(), expense.Value(), in, out);
    for (int row : {12, 13}) WriteAtAttr(9, row, ChartAttr, std::string(static_cast<size_t>(in.Length), '\xB1'));
    for (int row : {17, 18}) WriteAtAttr(9, row, ChartAttr, std::string(static_cast<size_t>(out.Length), '\xDB'));
    std::string inText = "Einnahmen = \xB1\xB1\xB1\xB1\xB1 = " + FormatFixed(income, 5, 2) + " " + CurrencyLabel();
    std::string outText = "Ausgaben  = \xDB\xDB\xDB\xDB\xDB = " + FormatFixed(expense, 5, 2) + " " + CurrencyLabel();
    // Totals too long for their half of row 22 take a row each, rather than writing over each
    // other and the frame. A label longer than "DM" takes the blank after where "DM" ends, but
    // never the frame's last blank: "EUR" does not touch the frame.
    size_t longer = CurrencyLabel().size() - std::min<size_t>(2, CurrencyLabel().size());
    // With "DM" either text may have 34 characters; with "EUR" the second may have 33, as 43 + 33
    // + 1 = 77.
    if (8 + inText.size() < 43 && 43 + outText.size() + longer <= 77) {
        WriteAtAttr(8, 22, ChartAttr, inText);
        WriteAtAttr(43, 22, ChartAttr, outText);
    } else {
        // 69 characters from column 8 end at column 76, just inside the frame at 77.
        WriteAtAttr(8, 21, ChartAttr, inText.substr(0, 69));
        WriteAtAttr(8, 22, ChartAttr, outText.substr(0, 69));
    }
}

// The month and year lists; false after Esc.
bool ChoosePeriod(Period& p) {
    DateTime now = Now();
    ListMenuSettings list;
    list.Heading = ShownAccountName();
    list.TopRow = 12;
    list.NormalAttr = MakeAttr(7, 4);
    list.SelectedAttr = MakeAttr(15, 3);
    if (p.Monthly) {
        for (const char* name : MonthNames) list.Items.push_back("  " + std::string(name, std::string(name).size() - 1));
        list.Margin = 5;
        list.Preselect = now.Month;
        // Items count from 1, so the result is the month itself, and 0 means Esc.
        p.Month = RunListMenu(list);
        if (p.Month == 0) return false;
    }
    // The assignment replaces the month names; heading, row and colours carry over to the year
    // list.
    list.Items = ChartYearItems(now.Year);
    list.Margin = 10;
    list.Preselect = ChartYearPreselect(now.Year);
    int item = RunListMenu(list);
    if (item == 0) return false;
    p.Year = ChartFirstYear(now.Year) + item - 1;
    return true;
}
}  // namespace

// The loop makes a cell ten times coarser until the sum fits into 60 cells: 4567 exceeds 60 and
// 600, stops at 6000 with step 3 and cell 100, and gets round(45.67) = 46. Step 6 reaches exactly
// 6 000 000, so the limit above rules out a seventh step.
ChartBar ScaleSum(double sum) {
    if (sum < 1 || sum > 6000000) return {};
    int step = 1;
    double cell = 1, top = 60;
    while (sum > top) {
        ++step;
        cell *= 10;
        top *= 10;
    }
    return {step, static_cast<int>(std::round(sum / cell))};
}

// For example, 4567 has step 3 and length 46, 350 has step 2 and length 35. The second is one step
// finer, so it becomes 35 / 10 = 3.5, rounded to 4.
void ScaleBars(double income, double expense, ChartBar& incomeBar, ChartBar& expenseBar) {
    incomeBar = ScaleSum(income);
    expenseBar = ScaleSum(expense);
    if (incomeBar.Step == 0 || expenseBar.Step == 0 || incomeBar.Step == expenseBar.Step) return;
    ChartBar& finer = incomeBar.Step < expenseBar.Step ? incomeBar : expenseBar;
    int d = std::abs(incomeBar.Step - expenseBar.Step);
    finer.Length = static_cast<int>(std::round(finer.Length / std::pow(10.0, d)));
}

// In 1995 the list starts at 1990, in 2024 at 2013.
int ChartFirstYear(int currentYear) { return std::max(2001, currentYear) - 11; }

std::vector<std::string> ChartYearItems(int currentYear) {
    std::vector<std::string> items;
    for (int y = ChartFirstYear(currentYear); y < ChartFirstYear(currentYear) + 12; ++y)
        items.push_back("  " + std::to_string(y) + " ");
    return items;
}

int ChartYearPreselect(int currentYear) { return currentYear - ChartFirstYear(currentYear) + 1; }

void ShowBarChart() {
    LoadStandingOrdersReadOnly();          // the account's currency
    CursorOff();
    SetFieldStyle();
    OpenEvaluationWindow();
    int kind = HorizontalChoice(25, 15, "   Monatlich      J\x84hrlich   ", 1);
    CloseDialogWindow();
    if (kind == 0) return;
    Period p;
    p.Monthly = kind == 1;
    if (!ChoosePeriod(p)) return;

    Real48 income, expense;
    for (const BookingRecord& r : ReadAccountRecords()) {
        if (!Counts(r.DATUM.Text(), p)) continue;
        income += r.EINNAHMEN;
        expense += r.AUSGABEN;
    }

    // This window brings the shadow; the styled one opened over the same rectangle brings frame
    // and title. They are closed in reverse order at the end.
    OpenDialogWindow({.X1 = 2, .Y1 = 7, .X2 = 77, .Y2 = 23, .Fg = 15, .Bg = 5, .Border = 2,
                      .Shadow = true});
    WindowStyle style;
    style.TextAttr = ChartAttr;
    style.FrameAttr = 0x5F;
    style.FrameChars = "\xC9\xBB\xC8\xBC\xCD\xCD\xBA\xBA";   // ╔╗╚╝══║║
    style.Title = std::string(" \xAF Grafische ") + (p.Monthly ? "Monats" : "Jahres") +
                  "\x81" "bersicht \x81" "ber " + ShownAccountName() + " \xAE ";
    OpenStyledWindow(2, 7, 77, 23, style);
    DrawChart(p, income, expense);
    if (income.IsZero() && expense.IsZero()) {
        // A month's label has up to 12 characters, a year's 4, hence the wider box for months.
        OpenDialogWindow({.X1 = p.Monthly ? 12 : 17, .Y1 = 15, .X2 = p.Monthly ? 68 : 63, .Y2 = 17,
                          .Fg = 15, .Bg = 4, .Border = 2, .Title = AchtungTitle, .Shadow = true});
        WriteInWindow(2, 1, 15, 4, "Im Zeitraum \"" + p.Label() + "\" habe ich keine Eintr\x84ge");
        KeyConfirmLine(25);
        CloseDialogWindow();
    } else {
        KeyConfirmLine(25);
    }
    WriteCentered(25, 1, 80, 7, 7, std::string(56, ' '));
    CloseWindow();                         // the style was this chart's own: nothing shared to reset
    CloseDialogWindow();
}
