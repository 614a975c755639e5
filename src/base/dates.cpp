#include "base/dates.h"
#include <cstdio>
#include "platform/sound.h"

const int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {
// The run time's Val for a 16-bit integer: leading blanks, an optional sign, decimal digits.
// Returns 0, or the 1-based position of the first character that does not fit (the position
// behind the text when no digit came, so "" gives 1); a value beyond -32768..32767 fails at
// the digit that leaves the range.
int ValInt16(std::string_view part, int16_t& value) {
    size_t i = 0;
    while (i < part.size() && part[i] == ' ') ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    if (i == part.size()) return static_cast<int>(i) + 1;
    int32_t v = 0;
    for (; i < part.size(); ++i) {
        char c = part[i];
        if (c < '0' || c > '9') return static_cast<int>(i) + 1;
        v = v * 10 + (c - '0');
        if (v > (negative ? 32768 : 32767)) return static_cast<int>(i) + 1;
    }
    value = static_cast<int16_t>(negative ? -v : v);
    return 0;
}
}  // namespace

int DaysInMonth(int month, int year) {
    if (month == 2 && IsLeapYear(static_cast<uint16_t>(year))) return 29;
    return MonthLengths[month - 1];
}

ParsedDate ParseDate(const std::string& text) {
    std::string_view s(text);
    if (s.size() > 255) s = s.substr(0, 255);
    ParsedDate r{0, -1};
    if (s.empty()) return {0, 0};
    size_t p1 = s.find('.');
    if (p1 == std::string_view::npos) return r;
    size_t p2 = s.find('.', p1 + 1);
    if (p2 == std::string_view::npos) return r;
    int16_t day = 0, month = 0, year = 0;
    if (int e = ValInt16(s.substr(0, p1), day)) return {0, static_cast<int16_t>(e)};
    if (int e = ValInt16(s.substr(p1 + 1, p2 - p1 - 1), month)) return {0, static_cast<int16_t>(e)};
    if (int e = ValInt16(s.substr(p2 + 1), year)) return {0, static_cast<int16_t>(e)};
    auto unsignedYear = static_cast<uint16_t>(year);
    // A negative year wraps to a large unsigned value, so this one test refuses it too: -1 becomes
    // 65535.
    if (unsignedYear > 9999) return {0, 1};
    // The month range must be tested before DaysInMonth, which indexes MonthLengths with month -
    // 1.
    if (day < 1 || month < 1 || month > 12 || day > DaysInMonth(month, unsignedYear)) return {0, -2};
    return {PackDate(unsignedYear, static_cast<uint32_t>(month), static_cast<uint32_t>(day)), 0};
}

std::string FormatDate(PackedDate date) {
    if (date == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%u", DayOf(date), MonthOf(date), YearOf(date));
    return buf;
}

int ExpandTwoDigitYear(int twoDigits, int currentYear) {
    // Twenty years ahead, so a booking dated early next year is not a century old in December.
    const int first = currentYear - 79;
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

PackedDate TodayPacked() {
    DateTime now = Now();
    return PackDate(static_cast<uint32_t>(now.Year), static_cast<uint32_t>(now.Month),
                    static_cast<uint32_t>(now.Day));
}

bool IsLeapYear(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint16_t LeapDaysBefore(uint16_t year) {
    if (year == 0) return 0;
    uint16_t y = year - 1;
    // Counts the leap years from 0 to year - 1; the + 1 is year 0 itself. For 1995: 498 - 19 + 4 +
    // 1 = 484.
    return static_cast<uint16_t>(y / 4 - y / 100 + y / 400 + 1);
}

uint32_t DayNumber(PackedDate date) {
    uint32_t year = YearOf(date), month = MonthOf(date), day = DayOf(date);
    auto year16 = static_cast<uint16_t>(year);
    uint32_t n = year * 365 + LeapDaysBefore(year16);
    for (uint32_t m = 1; m < month && m <= 12; ++m) n += static_cast<uint32_t>(MonthLengths[m - 1]);
    if (month > 2 && IsLeapYear(year16)) n += 1;
    return n + day;
}
