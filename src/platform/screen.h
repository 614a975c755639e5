// The text screen: 25 rows of 80 cells {cp437 character, attribute}, row-major, and the
// hardware cursor. Everything above writes here; the backend presents it before each wait.
#pragma once
#include <cstdint>

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCellCount = ScreenCols * ScreenRows;

struct Cell {
    uint8_t Char = ' ';
    uint8_t Attr = 0x07;
};
static_assert(sizeof(Cell) == 2);

Cell* ScreenCells();                       // ScreenCellCount cells, index = (row-1)*80 + col-1
Cell& CellAt(int col, int row);            // 1-based; asserts in range

// Cursor position is absolute (1-based). The shape follows the BIOS model: start/end scan
// lines, and bit 5 of the start line (20h) hides the cursor.
void SetCursorPos(int col, int row);
int CursorCol();
int CursorRow();
void SetCursorShape(uint8_t startLine, uint8_t endLine);
uint8_t CursorStartLine();
uint8_t CursorEndLine();
bool CursorVisible();

void ResetScreen();                        // blanks in 07h, cursor (1,1), shape 6/7 visible
