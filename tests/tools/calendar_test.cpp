/*
 * Tests the weekday calculation, the 42-day month sheet and the calendar window on screen.
 * Weekdays are compared with known dates and with those derived from the project's day count, and
 * sheets are compared as one line of text. The window tests set the clock before they start the
 * whole program, so that the calendar opens on a known month, and reach it through the menu.
 */
#include <gtest/gtest.h>
#include <string>
#include "base/dates.h"
#include "support/scenario.h"
#include "tools/calendar.h"

namespace {
// The weekday the project's day count gives: 1.1.2000 was a Saturday.
int WeekdayByDayNumber(int month, int day, int year) {
    // Held in a signed type, so that dates before 2000 give a negative distance.
    auto n = static_cast<long long>(DayNumber(PackDate(static_cast<uint32_t>(year),
                                                       static_cast<uint32_t>(month),
                                                       static_cast<uint32_t>(day))));
    long long base = DayNumber(PackDate(2000, 1, 1));
    // The remainder keeps the sign of the distance, so 7 is added to make it positive, and 6
    // because the base day is a Saturday. For 31.12.1999 the distance is -1, and (-1 + 7 + 6) % 7
    // gives 5, a Friday.
    return static_cast<int>((((n - base) % 7) + 7 + 6) % 7);
}

// The sheet's 42 cells as text: previous and next months' days in brackets.
std::string SheetText(int month, int year) {
    std::string out;
    auto days = MonthSheetDays(month, year);
    for (size_t i = 0; i < days.size(); ++i) {
        // A slash stands between weeks and a blank between days, with nothing at either end, so
        // the text matches the expected strings exactly.
        if (i % 7 == 0 && i > 0) out += "/";
        std::string d = std::to_string(days[i].Day);
        out += days[i].InMonth ? d : "(" + d + ")";
        if (i % 7 != 6) out += " ";
    }
    return out;
}

void OpenCalendar(Scenario& s) {
    s.Start();
    // The menu must be up before Pick sends its keys, as it counts from the bar's first heading.
    s.WaitIdle();
    s.Pick(4, 5);
    s.WaitIdle();
}
}  // namespace

TEST(DayOfWeek, KnownDates) {
    struct Case { int month, day, year, weekday; };
    // Sunday is 0. In 1900, no leap year, 28 February and 1 March are neighbours (3, 4), while in
    // 2000 the 29th comes directly before 1 March (2, 3). The calendar repeats after 400 years,
    // which are 146097 days or exactly 20871 weeks, so 1.1.25600 is a Saturday like 1.1.2000.
    const Case cases[] = {
        {1, 1, 2000, 6},   {2, 29, 2000, 2},  {3, 1, 2000, 3},   {1, 1, 1900, 1},
        {2, 28, 1900, 3},  {3, 1, 1900, 4},   {7, 4, 1776, 4},   {10, 15, 1582, 5},
        {4, 15, 1995, 6},  {12, 31, 1999, 5}, {2, 1, 2026, 0},   {8, 1, 2026, 6},
        {1, 1, 1, 1},      {12, 31, 9999, 5}, {12, 31, 25599, 5}, {1, 1, 25600, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." +
                     std::to_string(c.year));
        EXPECT_EQ(DayOfWeek(c.month, c.day, c.year), c.weekday);
    }
}

TEST(DayOfWeek, AgreesWithTheDayCountOverTheCenturies) {
    // Every year up to 2100, then every 97th to keep the run short. 97 leaves a remainder of 1
    // when divided by 4, so every fourth year visited is still divisible by 4.
    for (int year = 1; year <= 25599; year += (year < 2100 ? 1 : 97)) {
        for (int month = 1; month <= 12; ++month) {
            // These days exist in every month, so the loop needs no month lengths; 29 February is
            // checked separately below.
            for (int day : {1, 15, 28}) {
                ASSERT_EQ(DayOfWeek(month, day, year), WeekdayByDayNumber(month, day, year))
                    << day << "." << month << "." << year;
            }
        }
        if (IsLeapYear(static_cast<uint16_t>(year))) {
            ASSERT_EQ(DayOfWeek(2, 29, year), WeekdayByDayNumber(2, 29, year)) << year;
        }
    }
}

TEST(MonthSheet, FirstAndLastRowsAreFilledFromTheNeighbours) {
    struct Case { const char* name; int month, year; const char* sheet; };
    // Weeks begin on Sunday, and the first row always holds at least one day of the previous
    // month. February 2026 begins on a Sunday and therefore gets a whole row of January: 7 + 28 +
    // 7 = 42. August 2026 needs 6 + 31 + 5.
    const Case cases[] = {
        {"1st on a Sunday: the whole first row is January", 2, 2026,
         "(25) (26) (27) (28) (29) (30) (31)/1 2 3 4 5 6 7/8 9 10 11 12 13 14/"
         "15 16 17 18 19 20 21/22 23 24 25 26 27 28/(1) (2) (3) (4) (5) (6) (7)"},
        {"1st on a Saturday, 31 days", 8, 2026,
         "(26) (27) (28) (29) (30) (31) 1/2 3 4 5 6 7 8/9 10 11 12 13 14 15/"
         "16 17 18 19 20 21 22/23 24 25 26 27 28 29/30 31 (1) (2) (3) (4) (5)"},
        {"February 2000 has 29 days", 2, 2000,
         "(30) (31) 1 2 3 4 5/6 7 8 9 10 11 12/13 14 15 16 17 18 19/20 21 22 23 24 25 26/"
         "27 28 29 (1) (2) (3) (4)/(5) (6) (7) (8) (9) (10) (11)"},
        {"February 1900 has 28", 2, 1900,
         "(28) (29) (30) (31) 1 2 3/4 5 6 7 8 9 10/11 12 13 14 15 16 17/18 19 20 21 22 23 24/"
         "25 26 27 28 (1) (2) (3)/(4) (5) (6) (7) (8) (9) (10)"},
        {"February 1996 has 29", 2, 1996,
         "(28) (29) (30) (31) 1 2 3/4 5 6 7 8 9 10/11 12 13 14 15 16 17/18 19 20 21 22 23 24/"
         "25 26 27 28 29 (1) (2)/(3) (4) (5) (6) (7) (8) (9)"},
        {"March after a leap February", 3, 1996,
         "(25) (26) (27) (28) (29) 1 2/3 4 5 6 7 8 9/10 11 12 13 14 15 16/17 18 19 20 21 22 23/"
         "24 25 26 27 28 29 30/31 (1) (2) (3) (4) (5) (6)"},
        {"January takes December's 31 days", 1, 1995,
         "(25) (26) (27) (28) (29) (30) (31)/1 2 3 4 5 6 7/8 9 10 11 12 13 14/"
         "15 16 17 18 19 20 21/22 23 24 25 26 27 28/29 30 31 (1) (2) (3) (4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetText(c.month, c.year), c.sheet);
    }
}

TEST(Calendar, SheetOfTheCurrentMonthWithItsColours) {
    Scenario s;
    s.SetDate(2026, 8, 15);
    OpenCalendar(s);
    const char* rows[] = {
        "╔═══════════════════════════╗", "║       August, 2026        ║",
        "║Son Mon Die Mit Don Fre Sat║", "╟───┬───┬───┬───┬───┬───┬───╢",
        "║ 26│ 27│ 28│ 29│ 30│ 31│  1║", "╟───┼───┼───┼───┼───┼───┼───╢",
        "║  2│  3│  4│  5│  6│  7│  8║", "╟───┼───┼───┼───┼───┼───┼───╢",
        "║  9│ 10│ 11│ 12│ 13│ 14│ 15║", "╟───┼───┼───┼───┼───┼───┼───╢",
        "║ 16│ 17│ 18│ 19│ 20│ 21│ 22║", "╟───┼───┼───┼───┼───┼───┼───╢",
        "║ 23│ 24│ 25│ 26│ 27│ 28│ 29║", "╟───┼───┼───┼───┼───┼───┼───╢",
        "║ 30│ 31│  1│  2│  3│  4│  5║", "╚═══╧═══╧═══╧═══╧═══╧═══╧═══╝",
    };
    // The window starts at column 15, row 7. Three heading rows, six weeks with a grid line above
    // each, and the bottom frame make 16 rows.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.Text(15, 7 + i, 29), Cp(rows[i])) << s.Dump();

    struct Spot { const char* what; int col, row; uint8_t attr; };
    // Weeks lie on rows 11, 13 and so on to 21, and day cells start every four columns from 16.
    // Days of the neighbouring months have 0x1C, the month's own days 0x1E. The 29 columns end at
    // 43, so the shadow on the right is in column 44.
    const Spot spots[] = {
        {"frame", 15, 7, 0x1E},          {"heading", 22, 8, 0x1E},
        {"column heading", 16, 9, 0x1A}, {"blank between headings", 19, 9, 0x1A},
        {"grid", 19, 10, 0x1E},          {"July's 26th", 17, 11, 0x1C},
        {"July's 31st", 38, 11, 0x1C},   {"the 1st", 42, 11, 0x1E},
        {"the 31st", 21, 21, 0x1E},      {"September's 1st", 26, 21, 0x1C},
        {"September's 5th", 42, 21, 0x1C}, {"separator", 19, 21, 0x1E},
        {"shadow right", 44, 10, 0x08},  {"shadow below", 30, 23, 0x08},
    };
    for (const Spot& c : spots) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.Attr(c.col, c.row), c.attr);
    }
    EXPECT_FALSE(s.CursorVisible());
}

TEST(Calendar, TheSeventhMonthIsJuly) {
    Scenario s;
    s.SetDate(1995, 7, 3);
    OpenCalendar(s);
    // "July, 1995" takes 10 of the 27 columns inside the frame, and the odd blank goes to the
    // right: 8 before, 9 after.
    EXPECT_EQ(s.Text(16, 8, 27), "        July, 1995         ");
    EXPECT_EQ(s.Text(15, 11, 29), Cp("║ 25│ 26│ 27│ 28│ 29│ 30│  1║"));
}

TEST(Calendar, OnlyEscAndTheRightButtonClose) {
    for (K closer : {K::Esc, K::MouseRight}) {
        SCOPED_TRACE(closer == K::Esc ? "Esc" : "right button");
        Scenario s;
        s.SetDate(2000, 2, 10);
        s.Start();
        s.WaitIdle();
        // Walked by hand instead of with Pick, so the open submenu can be recorded just before
        // Enter.
        s.Press(K::Right, 3);              // Diverses, down to Kalender
        s.Press(K::Enter);
        s.Press(K::Down, 4);
        s.WaitIdle();
        std::string menu = s.Dump();
        s.Press(K::Enter);
        s.WaitIdle();
        std::string sheet = s.Dump();
        EXPECT_NE(s.Row(8).find("Februar, 2000"), std::string::npos);
        // None of the inputs up to the left button, F1 and the mouse movement may change the
        // sheet. They are queued together and judged by one comparison, which covers characters
        // but not colours.
        s.Type("x\r ");
        s.Raw(134);                        // the typed character with the right button's code
        s.Press(K::MouseLeft);
        s.Press(K::F1);
        s.Press(K::MouseDown);
        s.WaitIdle();
        EXPECT_EQ(s.Dump(), sheet);
        s.Press(closer);
        s.WaitIdle();
        // Closing must lead back to the open submenu as it was, not to the bar.
        EXPECT_EQ(s.Dump(), menu);
    }
}
