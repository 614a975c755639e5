/*
 * Covers parsing, formatting and counting of packed dates, and the century given to two-digit
 * years. The same PackDate values serve as input and expectation throughout. DayNumber is judged
 * by differences and by a walk over every day, so its starting point hardly matters to the tests;
 * TodayPacked needs a Scenario for a clock that stands at a known date.
 */
#include <gtest/gtest.h>
#include "base/dates.h"
#include "support/scenario.h"

TEST(Dates, ParseDateResultsAndErrorPositions) {
    // Error is 0 for a date or an empty text, -1 when a point is missing and -2 for a day the
    // calendar lacks. A positive value is the position of the bad character within its own part,
    // not within the text: "1.1.19a5" fails at 3, the "a" of the year.
    struct Case { const char* text; int16_t error; PackedDate date; };
    // A part above the limit is reported in two ways: 40000 overflows at its fifth digit and gives
    // 5, while 32767 is read in full, found to be above 9999 and gives 1.
    const Case cases[] = {
        {"", 0, 0},
        {"31.12.9999", 0, PackDate(9999, 12, 31)},
        {"01.01.10000", 1, 0},                     // above 9999
        {"1995", -1, 0},
        {"1.2", -1, 0},                            // only one point
        {"29.02.1900", -2, 0},
        {"29.02.2000", 0, PackDate(2000, 2, 29)},
        {"29.02.1996", 0, PackDate(1996, 2, 29)},
        {"5.3.1995", 0, PackDate(1995, 3, 5)},
        {"05.03.1995", 0, PackDate(1995, 3, 5)},
        {"05.03.95", 0, PackDate(95, 3, 5)},       // the year 95
        {"31.04.1995", -2, 0},
        {"0.1.1995", -2, 0},
        {"1.13.1995", -2, 0},
        {"-3.1.1995", -2, 0},
        {"x.1.1995", 1, 0},
        {"12a.1.1995", 3, 0},
        {"1.1.19a5", 3, 0},
        {"1 .2.1995", 2, 0},                       // a trailing blank is a bad character
        {" 1. 2.1995", 0, PackDate(1995, 2, 1)},   // leading blanks are skipped
        {"+1.2.1995", 0, PackDate(1995, 2, 1)},
        {"..1995", 1, 0},                          // an empty part fails at its first position
        {"1..1995", 1, 0},
        {"1.1.", 1, 0},
        {"1.-.1995", 2, 0},                        // a sign without digits
        {"1.1.1995.3", 5, 0},                      // the year runs to the end
        {"1.1.-1", 1, 0},                          // -1 taken as unsigned is 65535
        {"1.1.-0", 0, PackDate(0, 1, 1)},
        {"1.1.40000", 5, 0},                       // beyond 16 bits at the fifth digit
        {"1.1.32767", 1, 0},
        {"1.1.-32768", 1, 0},
        {"1.99999.1995", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedDate p = ParseDate(c.text);
        EXPECT_EQ(p.Error, c.error);
        EXPECT_EQ(p.Date, c.date);
    }
}

TEST(Dates, FormatDate) {
    EXPECT_EQ(FormatDate(0), "");
    EXPECT_EQ(FormatDate(PackDate(1995, 2, 1)), "01.02.1995");
    EXPECT_EQ(FormatDate(ParseDate("1.2.1995").Date), "01.02.1995");
    // A year below 100 is printed with two digits and gets no century.
    EXPECT_EQ(FormatDate(PackDate(95, 3, 5)), "05.03.95");
    EXPECT_EQ(FormatDate(PackDate(9999, 12, 31)), "31.12.9999");
}

TEST(Dates, LeapYears) {
    EXPECT_TRUE(IsLeapYear(1996));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(1995));
    EXPECT_EQ(LeapDaysBefore(0), 0);
    EXPECT_EQ(LeapDaysBefore(1), 1);           // the year 0 counts as a leap year
    // The leap day of 1996 counts from 1997 on. The pair below shows that 1900 adds none.
    EXPECT_EQ(LeapDaysBefore(1996) + 1, LeapDaysBefore(1997));
    EXPECT_EQ(LeapDaysBefore(1900), LeapDaysBefore(1901));
}

TEST(Dates, DayNumberDifferences) {
    // The subtraction is unsigned, so the later date has to stand first.
    auto dn = [](const char* text) { return DayNumber(ParseDate(text).Date); };
    EXPECT_EQ(dn("01.03.1996") - dn("28.02.1996"), 2u);
    EXPECT_EQ(dn("01.03.1995") - dn("28.02.1995"), 1u);
    EXPECT_EQ(dn("01.01.1996") - dn("31.12.1995"), 1u);
    EXPECT_EQ(dn("01.01.2001") - dn("01.01.2000"), 366u);
}

TEST(Dates, DayNumberCountsEveryDayFromTheYearZeroTo9999) {
    // Starts one below the first day, so the loop needs no special case. If that day were 0 the
    // unsigned value would wrap and the first comparison still hold.
    uint32_t previous = DayNumber(PackDate(0, 1, 1)) - 1;
    for (uint32_t y = 0; y <= 9999; ++y)
        for (uint32_t m = 1; m <= 12; ++m) {
            uint32_t length = m == 2 && IsLeapYear(static_cast<uint16_t>(y)) ? 29 : MonthLengths[m - 1];
            for (uint32_t d = 1; d <= length; ++d) {
                uint32_t n = DayNumber(PackDate(y, m, d));
                // FAIL leaves the test at the first gap; otherwise one shifted month could report
                // millions of days.
                if (n != previous + 1) FAIL() << d << "." << m << "." << y;
                previous = n;
            }
        }
}

TEST(Dates, DayNumberOfDatesOutsideTheMonths) {
    EXPECT_EQ(DayNumber(0), 0u);
    // Month 0 counts as January. Months 13 and 15 both land on 1 January of the next year: the
    // surplus is not carried on into March.
    EXPECT_EQ(DayNumber(PackDate(1995, 0, 1)), DayNumber(PackDate(1995, 1, 1)));
    EXPECT_EQ(DayNumber(PackDate(1995, 13, 1)), DayNumber(PackDate(1996, 1, 1)));
    EXPECT_EQ(DayNumber(PackDate(1996, 15, 1)), DayNumber(PackDate(1997, 1, 1)));
    // All bits set is the largest packed value and must still give a number.
    EXPECT_GT(DayNumber(0xFFFFFFFFu), 0u);
}

TEST(Dates, TodayComesFromTheClock) {
    Scenario s;
    s.SetDate(1996, 2, 29);
    EXPECT_EQ(TodayPacked(), PackDate(1996, 2, 29));
    EXPECT_EQ(FormatDate(TodayPacked()), "29.02.1996");
}

TEST(Dates, TwoDigitYearsExpandInAWindowFromTodayLess79ToToday20) {
    struct Case { int twoDigits, today, year; };
    // The window spans exactly 100 years, so two digits fit one year only. In 2026 it runs from
    // 1947 to 2046: 46 is 2046 and 47 is 1947. A year later both ends move by one, and 47 becomes
    // 2047.
    const Case cases[] = {
        {26, 2026, 2026}, {27, 2026, 2027}, {46, 2026, 2046}, {47, 2026, 1947}, {0, 2026, 2000},
        {95, 2026, 1995}, {46, 2027, 2046}, {47, 2027, 2047}, {48, 2027, 1948},
        {0, 1995, 2000}, {15, 1995, 2015}, {16, 1995, 1916}, {95, 1995, 1995}, {99, 2000, 1999},
        {20, 2000, 2020}, {21, 2000, 1921},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.twoDigits) + " in " + std::to_string(c.today));
        EXPECT_EQ(ExpandTwoDigitYear(c.twoDigits, c.today), c.year);
    }
}
