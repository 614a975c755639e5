// Writes straight into screen memory at absolute positions, and rectangle operations.
// Text is cp437; positions are 1-based; nothing is written outside the screen.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>
#include "platform/screen.h"

constexpr uint8_t MakeAttr(int fg, int bg) { return static_cast<uint8_t>((fg & 0x8F) | ((bg & 7) << 4)); }

void WriteAt(int col, int row, int fg, int bg, std::string_view text);
void WriteAtAttr(int col, int row, uint8_t attr, std::string_view text);
void WriteCharsAt(int col, int row, std::string_view text);          // keeps the cells' colours
// Centred between columns col1 and col2 (inclusive); an odd spare cell goes to the right.
void WriteCentered(int row, int col1, int col2, int fg, int bg, std::string_view text);
// Relative to the interior of the topmost DialogWindow (the whole screen when none is open).
void WriteInWindow(int col, int row, int fg, int bg, std::string_view text);
void WriteCharsInWindow(int col, int row, std::string_view text);    // keeps the colours
void RecolourRect(int x1, int y1, int x2, int y2, uint8_t attr);
void ClearRect(int x1, int y1, int x2, int y2, uint8_t attr);
void ScrollRectUp(int x1, int y1, int x2, int y2, int lines, uint8_t attr);
void ScrollRectDown(int x1, int y1, int x2, int y2, int lines, uint8_t attr);
// A copy of the cells of a rectangle (clipped to the screen), to put back later.
struct SavedRect {
    int X1 = 1, Y1 = 1, X2 = 0, Y2 = 0;
    std::vector<Cell> Cells;
};
SavedRect SaveRect(int x1, int y1, int x2, int y2);
void RestoreRect(const SavedRect& saved);
// A frame on the rectangle's outline in a DialogWindow border style (1-4; others draw nothing).
void DrawFrame(int x1, int y1, int x2, int y2, int style, uint8_t attr);
