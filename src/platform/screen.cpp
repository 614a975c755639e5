/*
 * Holds the screen cells and cursor state in memory as plain globals; nothing here draws.
 */
#include "platform/screen.h"
#include <cassert>

namespace {
Cell Cells[ScreenCellCount];
int CurCol = 1, CurRow = 1;
uint8_t ShapeStart = 6, ShapeEnd = 7;
}  // namespace

Cell* ScreenCells() { return Cells; }

Cell& CellAt(int col, int row) {
    assert(col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows);
    // Column 80 of row 25 gives 24 * 80 + 79 = 1999, the last cell.
    return Cells[(row - 1) * ScreenCols + (col - 1)];
}

void SetCursorPos(int col, int row) {
    // Unlike CellAt, out-of-range positions are pulled to the nearest edge: column 0 becomes 1, 95
    // becomes 80.
    CurCol = col < 1 ? 1 : (col > ScreenCols ? ScreenCols : col);
    CurRow = row < 1 ? 1 : (row > ScreenRows ? ScreenRows : row);
}
int CursorCol() { return CurCol; }
int CursorRow() { return CurRow; }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
    ShapeStart = startLine;
    ShapeEnd = endLine;
}
uint8_t CursorStartLine() { return ShapeStart; }
uint8_t CursorEndLine() { return ShapeEnd; }
bool CursorVisible() { return (ShapeStart & 0x20) == 0; }

void ResetScreen() {
    for (Cell& c : Cells) c = Cell{' ', 0x07};
    CurCol = CurRow = 1;
    ShapeStart = 6;
    ShapeEnd = 7;
}
