/*
 * Checks the income and expense chart at two levels: the scaling and year-list functions are
 * called directly with tables of values, and finished screens are read back cell by cell after key
 * presses. Where the period matters, the date is set before the program starts, because the
 * preselected month and year follow it. A test then walks through the menu and the period choice
 * and waits for idle before reading. Columns and rows count from 1, and cells are compared as
 * cp437 codes and text-mode attribute bytes.
 */
#include <gtest/gtest.h>
#include "reports/bar_chart.h"
#include "reports/report_fixture.h"

TEST(BarChart, ScalesEachSumAndRoundsTheFinerBarTwice) {
    // Step n reaches 60 times 10 to the power n - 1, so a cell is worth 1, 10, 100 and so on; step
    // 0 means no bar. Both lengths use the larger step, but each bar reports its own: 45 beside
    // 300 keeps step 1, and its length is 45 / 10 = 4.5, rounded to 5. A sum is rounded at its own
    // step and again on the coarser one: 149 gives 14.9, so 15, then 1.5, so 2, where dividing by
    // 100 at once would give 1.
    struct Case { const char* name; double income, expense; int inStep, inLength, outStep, outLength; };
    const Case cases[] = {
        {"both step 1", 45, 30, 1, 45, 1, 30},
        {"45 against 300: 4.5 becomes 5", 45, 300, 1, 5, 2, 30},
        {"149 against 5000: 1.5 becomes 2", 149, 5000, 2, 2, 3, 50},
        {"0.60 gives no bar", 0.60, 30, 0, 0, 1, 30},
        {"7 000 000 gives no bar", 7000000, 600000, 0, 0, 5, 60},
        {"60 is still step 1", 60, 0, 1, 60, 0, 0},
        {"60.01 is step 2", 60.01, 0, 2, 6, 0, 0},
        {"600 is step 2", 600, 0, 2, 60, 0, 0},
        {"600.01 is step 3", 600.01, 0, 3, 6, 0, 0},
        {"6 000 000 is step 6", 6000000, 0, 6, 60, 0, 0},
        {"1 is the smallest bar", 1, 0, 1, 1, 0, 0},
        {"0.99 is none", 0.99, 0, 0, 0, 0, 0},
        {"a negative sum has no bar", -50, 10, 0, 0, 1, 10},
        {"five steps apart", 60, 5000000, 1, 0, 6, 50},
        {"2.5 cells away from zero", 25, 0, 1, 25, 0, 0},
        {"half a cell at step 2", 65, 0, 2, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartBar in, out;
        ScaleBars(c.income, c.expense, in, out);
        EXPECT_EQ(in.Step, c.inStep);
        EXPECT_EQ(in.Length, c.inLength);
        EXPECT_EQ(out.Step, c.outStep);
        EXPECT_EQ(out.Length, c.outLength);
    }
}

TEST(BarChart, YearListEndsWithTheLaterOf2001AndThisYear) {
    // Positions count from 1: 1995 is the 6th entry of 1990 to 2001. For 2026 the list starts at
    // 2026 - 11 = 2015, so the current year is the 12th. A position of 0 means that no entry
    // matches.
    struct Case { int year; const char* first; const char* last; int preselect; };
    const Case cases[] = {
        {1995, "  1990 ", "  2001 ", 6},
        {2001, "  1990 ", "  2001 ", 12},
        {2026, "  2015 ", "  2026 ", 12},
        {1989, "  1990 ", "  2001 ", 0},   // outside the list: the toolkit takes the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        std::vector<std::string> items = ChartYearItems(c.year);
        // Stops the test here on a wrong size, since front() and back() are undefined on an empty
        // list.
        ASSERT_EQ(items.size(), 12u);
        EXPECT_EQ(items.front(), c.first);
        EXPECT_EQ(items.back(), c.last);
        EXPECT_EQ(ChartYearPreselect(c.year), c.preselect);
    }
}

namespace {
// Dates are day, month and two-digit year. January 95 holds 45 against 300, but all of 1995 holds
// 1045 against 310, so a chart of the wrong period shows other bars. Both bookings of 2026 fall in
// January.
std::vector<BookingRecord> ChartAccount() {
    return Bookings({{"150195", "Gehalt", 45, 0},
                     {"200195", "Miete", 0, 300},
                     {"010295", "Gehalt", 1000, 0},
                     {"311295", "Silvester", 0, 10},
                     {"150126", "Gehalt", 149, 0},
                     {"160126", "Auto", 0, 5000}});
}

// The income bar's length on row 12 and the expense bar's on row 17.
int BarLength(const Scenario& s, int row, uint8_t ch) {
    // Bars start at column 9, under the 0 of the scale. Counting stops at the first other
    // character, so a missing bar gives 0.
    int n = 0;
    while (s.Char(9 + n, row) == ch) ++n;
    return n;
}
}  // namespace

TEST(BarChart, MonthlyChartOfJanuary95) {
    Scenario s;
    s.SetDate(1995, 1, 20);
    StartOn(s, ChartAccount());
    s.Pick(3, 2);
    s.WaitIdle();
    EXPECT_EQ(s.Text(25, 15, 29), Cp("   Monatlich      Jährlich   "));
    s.Press(K::Enter);
    s.WaitIdle();
    // The month list: current month preselected in white on cyan, the others grey on red.
    int january = s.FindRow("  Januar");
    ASSERT_EQ(january, 14) << s.Dump();
    // find counts from 0 and Attr from 1, hence the + 1.
    int col = static_cast<int>(s.Row(january).find("  Januar")) + 1;
    EXPECT_EQ(s.Attr(col, january), 0x3F);
    EXPECT_EQ(s.Attr(col, january + 1), 0x47);
    EXPECT_EQ(s.Row(12).find(Cp("KONTO.kon")) != std::string::npos, true);
    s.Press(K::Enter);
    s.WaitIdle();
    int row1995 = s.FindRow("  1995 ");
    ASSERT_NE(row1995, 0) << s.Dump();
    int col1995 = static_cast<int>(s.Row(row1995).find("  1995 ")) + 1;
    EXPECT_EQ(s.Attr(col1995, row1995), 0x3F);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp(" » Grafische Monatsübersicht über KONTO.kon « "))) << s.Dump();
    // One cell per unit of the scale: the 0 stands at column 9 and the 60 at 9 + 60 = 69, where
    // the last tick is checked below.
    EXPECT_EQ(s.Text(9, 9, 62), "0    5    10   15   20   25   30   35   40   45   50   55   60");
    EXPECT_EQ(s.Text(8, 10, 8), Cp("┌┴────┴─"));
    EXPECT_EQ(s.Char(69, 10), 0xC1);
    EXPECT_EQ(s.Char(70, 10), ' ');
    EXPECT_EQ(s.Char(8, 15), 0xB4);        // ┤ in the middle of the axis
    EXPECT_EQ(s.Char(8, 19), 0xB3);
    EXPECT_EQ(s.Attr(8, 15), 0x5E);
    // "Januar 95" downward in column 6 from row 15 - 9 div 2.
    std::string label;
    for (int row = 11; row <= 19; ++row) label += static_cast<char>(s.Char(6, row));
    EXPECT_EQ(label, "Januar 95");
    EXPECT_EQ(BarLength(s, 12, 0xB1), 5);   // 45 on the expense's step 2
    EXPECT_EQ(BarLength(s, 13, 0xB1), 5);
    // The expense sets the common step: 300 / 10 = 30 cells, columns 9 to 38.
    EXPECT_EQ(BarLength(s, 17, 0xDB), 30);
    EXPECT_EQ(s.Text(8, 22, 30), Cp("Einnahmen = ▒▒▒▒▒ = 45.00 DM  "));
    EXPECT_EQ(s.Text(43, 22, 30), Cp("Ausgaben  = █████ = 300.00 DM "));
    EXPECT_EQ(s.Attr(8, 22), 0x5E);
    EXPECT_EQ(s.Char(2, 7), 0xC9);
    EXPECT_EQ(s.Attr(2, 7), 0x5F);
    EXPECT_TRUE(s.AnyRowContains(Cp("Mit einer [Taste] bestätigen")));
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Kontowahl"));
    EXPECT_FALSE(s.AnyRowContains("Grafische"));
}

TEST(BarChart, YearlyChartIn2026CountsThisYear) {
    Scenario s;
    s.SetDate(2026, 12, 23);
    StartOn(s, ChartAccount());
    s.Pick(3, 2);
    // Right moves from Monatlich to Jährlich. That way asks for a year only, so it takes one Enter
    // less than the monthly chart.
    s.Press(K::Right);
    s.Press(K::Enter);
    s.WaitIdle();
    int row = s.FindRow("  2026 ");
    ASSERT_NE(row, 0) << s.Dump();
    EXPECT_EQ(s.Attr(static_cast<int>(s.Row(row).find("  2026 ")) + 1, row), 0x3F);
    EXPECT_TRUE(s.AnyRowContains("  2015 "));
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp(" » Grafische Jahresübersicht über KONTO.kon « "))) << s.Dump();
    std::string label;
    // The same centring as for the month: four characters start at row 15 - 4 div 2 = 13.
    for (int r = 13; r <= 16; ++r) label += static_cast<char>(s.Char(6, r));
    EXPECT_EQ(label, "2026");
    EXPECT_EQ(BarLength(s, 12, 0xB1), 2);   // 149 at step 2 is 15 cells, on step 3 two
    EXPECT_EQ(BarLength(s, 17, 0xDB), 50);
    EXPECT_FALSE(s.AnyRowContains("ACHTUNG"));
}

TEST(BarChart, TotalsTooLongForRow22TakeARowEachInsideTheFrame) {
    // Income starts at column 8 and expense at column 43 of row 22; the right frame is column 77.
    // With 59999994.00 DM, which is 600 times 99999.99, the expense text has 34 cells and ends at
    // column 76. With 3000000000000.00 DM it would have 39 and run through the frame, so the
    // income moves up to row 21 and the expense takes column 8 of row 22.
    struct Case {
        const char* name;
        double income, expense;
        bool euro;
        int inRow;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"the most 600 bookings can hold", 59999994, 59999994, false, 22,
         "Einnahmen = ▒▒▒▒▒ = 59999994.00 DM", "Ausgaben  = █████ = 59999994.00 DM"},
        {"damaged amounts", 2e9, 3e12, false, 21,
         "Einnahmen = ▒▒▒▒▒ = 2000000000.00 DM", "Ausgaben  = █████ = 3000000000000.00 DM"},
        {"millions in DM", 2499999.75, 1999999.6, false, 22,
         "Einnahmen = ▒▒▒▒▒ = 2499999.75 DM  ", "Ausgaben  = █████ = 1999999.60 DM "},
        // "EUR" would end right at the frame.
        {"millions in EUR", 2499999.75, 1999999.6, true, 21,
         "Einnahmen = ▒▒▒▒▒ = 2499999.75 EUR ", "Ausgaben  = █████ = 1999999.60 EUR "},
        {"the most 600 bookings can hold, in EUR", 59999994, 59999994, true, 21,
         "Einnahmen = ▒▒▒▒▒ = 59999994.00 EUR ", "Ausgaben  = █████ = 59999994.00 EUR "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.SetDate(2026, 12, 23);
        if (c.euro) {
            std::vector<uint8_t> dat = DatFile({});
            // The value is a length byte followed by the letters.
            PutTaggedField(dat.data(), CurrencyField, {3, 'E', 'U', 'R'});
            s.WriteFile("KONTO.DAT", dat);
        }
        StartOn(s, Bookings({{"010626", "viel", c.income, 0}, {"020626", "mehr", 0, c.expense}}));
        s.Pick(3, 2);
        s.Press(K::Right);
        s.Press(K::Enter);
        s.Press(K::Enter);
        s.WaitIdle();
        // Cp gives one byte per screen cell, so size() is the number of cells to read; the UTF-8
        // literal is longer.
        std::string in = Cp(c.in), out = Cp(c.out);
        EXPECT_EQ(s.Text(8, c.inRow, static_cast<int>(in.size())), in) << s.Dump();
        EXPECT_EQ(s.Text(c.inRow == 22 ? 43 : 8, 22, static_cast<int>(out.size())), out);
        EXPECT_EQ(s.Char(77, 22), 0xBA);
        EXPECT_EQ(s.Char(77, 21), 0xBA);
    }
}

TEST(BarChart, PeriodWithoutBookingsSaysSo) {
    // Two Down lead from January to March; Left goes back four entries, from the preselected 1995
    // to 1991. The account has no booking in either period. x1 and x2 are the outer columns of the
    // box, centred on column 40.
    struct Case { const char* name; std::vector<K> keys; const char* text; int x1, x2; };
    const Case cases[] = {
        {"month", {K::Enter, K::Down, K::Down, K::Enter, K::Enter}, "Im Zeitraum \"M\x84rz 95\" habe ich keine Eintr\x84ge", 12, 68},
        {"year", {K::Right, K::Enter, K::Left, K::Enter}, "Im Zeitraum \"1991\" habe ich keine Eintr\x84ge", 17, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.SetDate(1995, 1, 20);
        StartOn(s, ChartAccount());
        s.Pick(3, 2);
        for (K key : c.keys) s.Press(key);
        s.WaitIdle();
        EXPECT_EQ(s.Text(c.x1 + 2, 16, static_cast<int>(std::string(c.text).size())), c.text) << s.Dump();
        EXPECT_EQ(s.Char(c.x1, 15), 0xC9);
        EXPECT_EQ(s.Char(c.x2, 15), 0xBB);
        EXPECT_EQ(s.Attr(c.x1 + 2, 16), 0x4F);
        EXPECT_TRUE(s.AnyRowContains(Cp(" » ACHTUNG « ")));
        // The chart behind the box still has its totals, as zeros, and no bar starts at column 9.
        EXPECT_EQ(s.Text(8, 22, 28), Cp("Einnahmen = ▒▒▒▒▒ =  0.00 DM"));
        EXPECT_EQ(s.Char(9, 12), ' ');
        s.Press(K::Enter);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Kontowahl")) << s.Dump();
    }
}

TEST(BarChart, EscInAnyChoiceDrawsNothing) {
    // The paths leave at the chart kind, the month, the year after the month, and the year of the
    // yearly chart. The right mouse button has to work like Esc.
    const std::vector<std::vector<K>> paths = {{K::Esc}, {K::Enter, K::Esc}, {K::Enter, K::Enter, K::MouseRight},
                                               {K::Right, K::Enter, K::Esc}};
    for (const std::vector<K>& keys : paths) {
        Scenario s;
        StartOn(s, ChartAccount());
        s.Pick(3, 2);
        for (K key : keys) s.Press(key);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Kontowahl")) << s.Dump();
        EXPECT_FALSE(s.AnyRowContains("Grafische"));
        EXPECT_FALSE(s.AnyRowContains("KONTO.kon"));
    }
}
