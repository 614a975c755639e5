// The month calendar: the sheet of the current month, six weeks from Sunday, written straight
// into screen memory inside a toolkit window.
#pragma once
#include <array>
#include <cstdint>

void InitCalendar();                       // start-up: chooses the screen memory for the sheet
void ShowCalendar();                       // the menu action; Esc or the right button closes
// The sheet covers columns x to x + 28 and rows y to y + 15.
void DrawMonthSheet(int month, int year, int x, int y);
// 0 Sunday ... 6 Saturday, for month 1-12 and any year from 1 on.
int DayOfWeek(int month, int day, int year);

// The 42 cells of the grid, week row by week row: the day number and whether it belongs to
// the month shown (else to the previous or the next one).
struct SheetDay {
    uint8_t Day = 0;
    bool InMonth = false;
};
std::array<SheetDay, 42> MonthSheetDays(int month, int year);
