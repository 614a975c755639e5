#include "tools/calendar.h"
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string>
#include <string_view>
#include "base/dates.h"
#include "platform/screen.h"
#include "winkit/dialog_window.h"
#include "winkit/key_reader.h"

namespace {
// Ten characters a month; "July" is how the sheet has always spelt it.
constexpr std::string_view MonthNames =
    "Januar    Februar   M\x84rz      April     Mai       Juni      July      August    "
    "September Oktober   November  Dezember  ";
constexpr uint8_t SheetAttr = 0x1E, HeadingAttr = 0x1A, OtherMonthAttr = 0x1C;

// The cells the sheet is written into. A monochrome display shows the same screen memory,
// so both display kinds get it.
Cell* Sheet = nullptr;

void Put(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > ScreenCols || row < 1 || row > ScreenRows) return;
    Cell& cell = Sheet[(row - 1) * ScreenCols + (col - 1)];
    cell.Char = ch;
    cell.Attr = attr;
}

void PutText(int col, int row, std::string_view text, uint8_t attr) {
    for (char c : text) Put(col++, row, static_cast<uint8_t>(c), attr);
}

void PutDown(int col, int row, std::string_view text, uint8_t attr) {
    for (char c : text) Put(col, row++, static_cast<uint8_t>(c), attr);
}

std::string MonthName(int month) {
    std::string name(MonthNames.substr(static_cast<size_t>(month - 1) * 10, 10));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

void DrawGrid(int x, int y) {
    // The toolkit window has drawn this frame already; the sheet draws its own.
    PutText(x, y, "\xC9" + Repeat("\xCD", 27) + "\xBB", SheetAttr);
    PutText(x, y + 15, "\xC8" + Repeat("\xCD", 27) + "\xBC", SheetAttr);
    for (int row = y + 1; row < y + 15; ++row) {
        Put(x, row, 0xBA, SheetAttr);
        Put(x + 28, row, 0xBA, SheetAttr);
    }
    // ┬, then │┼ five times, │ and ╧: from the first grid line down through the bottom edge.
    std::string separator = "\xC2" + Repeat("\xB3\xC5", 5) + "\xB3\xCF";
    for (int col = x + 4; col <= x + 24; col += 4) PutDown(col, y + 3, separator, SheetAttr);
    PutText(x, y + 3, "\xC7" + Repeat("\xC4\xC4\xC4\xC2", 6) + "\xC4\xC4\xC4\xB6", SheetAttr);
    std::string line = "\xC7" + Repeat("\xC4\xC4\xC4\xC5", 6) + "\xC4\xC4\xC4\xB6";
    for (int row = y + 5; row <= y + 13; row += 2) PutText(x, row, line, SheetAttr);
}
}  // namespace

void InitCalendar() { Sheet = ScreenCells(); }

int DayOfWeek(int month, int day, int year) {
    // Sakamoto's method. Written with 8-bit quotients it stopped at the year 25 599; with
    // ints it holds for every year from 1 on.
    static const int T[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    assert(month >= 1 && month <= 12 && year >= 1);
    if (month < 3) --year;
    int c = year / 100, r = year % 100;
    return (5 * (c % 4) + 5 * (r / 4) + r % 4 + day + T[month - 1]) % 7;
}

std::array<SheetDay, 42> MonthSheetDays(int month, int year) {
    std::array<SheetDay, 42> cells;
    int first = DayOfWeek(month, 1, year);              // 0: the 1st is a Sunday
    int lead = first == 0 ? 7 : first;                  // a Sunday 1st starts on the second row
    int previous = DaysInMonth(month == 1 ? 12 : month - 1, year);
    int length = DaysInMonth(month, year);
    size_t i = 0;
    for (int d = previous - lead + 1; d <= previous; ++d) cells[i++] = {static_cast<uint8_t>(d), false};
    for (int d = 1; d <= length; ++d) cells[i++] = {static_cast<uint8_t>(d), true};
    for (int d = 1; i < cells.size(); ++d) cells[i++] = {static_cast<uint8_t>(d), false};
    return cells;
}

void DrawMonthSheet(int month, int year, int x, int y) {
    if (Sheet == nullptr) InitCalendar();
    DrawGrid(x, y);
    std::string heading = MonthName(month) + ", " + std::to_string(year);
    int spare = 27 - static_cast<int>(heading.size());
    std::string centred = std::string(static_cast<size_t>(std::max(spare, 0) / 2), ' ') + heading;
    centred.resize(27, ' ');
    PutText(x + 1, y + 1, centred, SheetAttr);
    PutText(x + 1, y + 2, "Son Mon Die Mit Don Fre Sat", HeadingAttr);
    std::array<SheetDay, 42> days = MonthSheetDays(month, year);
    for (size_t i = 0; i < days.size(); ++i) {
        int week = static_cast<int>(i / 7) + 1, column = static_cast<int>(i % 7) + 1;
        std::string number = std::to_string(days[i].Day);
        number.insert(0, 3 - number.size(), ' ');
        PutText(x + 1 + 4 * (column - 1), y + 2 + 2 * week, number,
                days[i].InMonth ? SheetAttr : OtherMonthAttr);
    }
}

void ShowCalendar() {
    // Month and year as the date's text has them: TT.MM.JJJJ.
    std::string today = FormatDate(TodayPacked());
    int month = std::atoi(today.substr(3, 2).c_str());
    int year = std::atoi(today.substr(6).c_str());
    OpenDialogWindow({.X1 = 15, .Y1 = 7, .X2 = 43, .Y2 = 22, .Fg = 14, .Bg = 1, .Border = 2,
                      .Shadow = true});
    DrawMonthSheet(month, year, 15, 7);
    for (;;) {
        KeyPress key = ReadKey();
        if (key.Cancels()) break;
    }
    CloseDialogWindow();
}
