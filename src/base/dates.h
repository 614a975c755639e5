// Gregorian date arithmetic: dates typed as text, their text form, today, and a running day
// count that makes dates comparable. A PackedDate is year * 512 + month * 32 + day, 0 = none.
#pragma once
#include <cstdint>
#include <string>

using PackedDate = uint32_t;

struct ParsedDate {
    PackedDate Date;
    int16_t Error;                         // 0 valid, -1 points missing, -2 day or month out of
                                           // range, > 0 position of the bad character in its part
};

extern const int MonthLengths[12];         // February without the leap day
int DaysInMonth(int month, int year);      // month 1..12, February by IsLeapYear(year)

// "5.3.1995", "05.03.1995" and "05.03.95" (the year 95) are valid; "" is valid as date 0.
// Only the first 255 characters are looked at, as a ShortString holds no more.
ParsedDate ParseDate(const std::string& text);
std::string FormatDate(PackedDate date);   // 0 gives ""; else TT.MM.year without leading zeros
PackedDate TodayPacked();
// A stored two-digit year as a full year: the one year ending in `twoDigits` among the 100 from
// `currentYear` - 79 to `currentYear` + 20 (in 2026: 27 is 2027, 46 is 2046, 47 is 1947). The
// one rule for every place that shows or writes such a year with its century.
int ExpandTwoDigitYear(int twoDigits, int currentYear);

constexpr PackedDate PackDate(uint32_t year, uint32_t month, uint32_t day) {
    return year * 512 + month * 32 + day;
}
constexpr uint32_t YearOf(PackedDate date) { return date / 512; }
constexpr uint32_t MonthOf(PackedDate date) { return (date >> 5) & 0x0F; }
constexpr uint32_t DayOf(PackedDate date) { return date & 0x1F; }

bool IsLeapYear(uint16_t year);
uint16_t LeapDaysBefore(uint16_t year);
// Only differences and comparisons of day numbers mean anything. Outside 1..12 the month adds
// the days of the months before it that exist: month 0 none, months 13-15 the whole year.
// A year beyond 65535 counts its leap days as its lower 16 bits would. Date 0 gives 0.
uint32_t DayNumber(PackedDate date);
