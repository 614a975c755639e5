/*
 * Changes screen cells directly, with text output, frames, scrolling, and saving and restoring of
 * rectangles. Single cells pass through a bounds test, while rectangle operations first clip their
 * corners and then loop over what is left. The window-relative writers instead ask for the topmost
 * window's interior and clip against that, so their result depends on which window is open at the
 * time.
 */
#include "winkit/direct_write.h"
#include <algorithm>
#include "platform/screen.h"
#include "winkit/dialog_window.h"

namespace {
bool OnScreen(int col, int row) { return col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows; }

// Drops a cell off the screen silently, so text or a frame may start outside and still show its
// visible part.
void Put(int col, int row, uint8_t ch, uint8_t attr) {
    if (OnScreen(col, row)) CellAt(col, row) = Cell{ch, attr};
}

struct Rect {
    int X1, Y1, X2, Y2;
    bool Empty() const { return X1 > X2 || Y1 > Y2; }
};

// A rectangle wholly off the screen comes back with crossed corners; Empty reports this, and plain
// loops over it run zero times.
Rect Clipped(int x1, int y1, int x2, int y2) {
    return Rect{std::max(x1, 1), std::max(y1, 1), std::min(x2, ScreenCols), std::min(y2, ScreenRows)};
}

void CopyRow(int fromRow, int toRow, const Rect& r) {
    for (int col = r.X1; col <= r.X2; ++col) CellAt(col, toRow) = CellAt(col, fromRow);
}

void BlankRow(int row, const Rect& r, uint8_t attr) {
    for (int col = r.X1; col <= r.X2; ++col) CellAt(col, row) = Cell{' ', attr};
}

// Corners top-left, top-right, bottom-left, bottom-right, then horizontal and vertical edge.
const char* FrameChars(int style) {
    switch (style) {
    case 1: return "\xDA\xBF\xC0\xD9\xC4\xB3";
    case 2: return "\xC9\xBB\xC8\xBC\xCD\xBA";
    case 3: return "\xD6\xB7\xD3\xBD\xC4\xBA";
    case 4: return "\xD5\xB8\xD4\xBE\xCD\xB3";
    // DrawFrame takes the null pointer as a sign to draw nothing.
    default: return nullptr;
    }
}
}  // namespace

void WriteAtAttr(int col, int row, uint8_t attr, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        Put(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

void WriteAt(int col, int row, int fg, int bg, std::string_view text) {
    WriteAtAttr(col, row, MakeAttr(fg, bg), text);
}

void WriteCharsAt(int col, int row, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        if (OnScreen(c, row)) CellAt(c, row).Char = static_cast<uint8_t>(text[i]);
    }
}

void WriteCentered(int row, int col1, int col2, int fg, int bg, std::string_view text) {
    // Five characters in columns 16-65 leave 45 spare, so the text starts 22 further on, at column
    // 38. Text that is too long starts at col1 and runs on past col2.
    int spare = (col2 - col1 + 1) - static_cast<int>(text.size());
    WriteAt(col1 + std::max(spare, 0) / 2, row, fg, bg, text);
}

namespace {
// A null attr means that the cells keep their colours. Column 1, row 1 is the interior's top-left
// cell.
void WriteClippedToInterior(int col, int row, std::string_view text, const uint8_t* attr) {
    Rect r{};
    TopDialogWindowInterior(r.X1, r.Y1, r.X2, r.Y2);
    int y = r.Y1 + row - 1;
    if (row < 1 || y > r.Y2) return;
    for (size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        int x = r.X1 + c - 1;
        // Characters left of the interior are skipped one by one because later ones may still be
        // visible; past the right edge none can be, so the loop ends.
        if (c < 1) continue;
        if (x > r.X2) break;
        Cell& cell = CellAt(x, y);
        cell.Char = static_cast<uint8_t>(text[i]);
        if (attr) cell.Attr = *attr;
    }
}
}  // namespace

void WriteInWindow(int col, int row, int fg, int bg, std::string_view text) {
    uint8_t attr = MakeAttr(fg, bg);
    WriteClippedToInterior(col, row, text, &attr);
}

void WriteCharsInWindow(int col, int row, std::string_view text) {
    WriteClippedToInterior(col, row, text, nullptr);
}

void RecolourRect(int x1, int y1, int x2, int y2, uint8_t attr) {
    Rect r = Clipped(x1, y1, x2, y2);
    for (int row = r.Y1; row <= r.Y2; ++row)
        for (int col = r.X1; col <= r.X2; ++col) CellAt(col, row).Attr = attr;
}

void ClearRect(int x1, int y1, int x2, int y2, uint8_t attr) {
    Rect r = Clipped(x1, y1, x2, y2);
    for (int row = r.Y1; row <= r.Y2; ++row) BlankRow(row, r, attr);
}

void ScrollRectUp(int x1, int y1, int x2, int y2, int lines, uint8_t attr) {
    Rect r = Clipped(x1, y1, x2, y2);
    if (r.Empty() || lines <= 0) return;
    int height = r.Y2 - r.Y1 + 1;
    // Without this limit the blanking loop would start above the rectangle.
    if (lines > height) lines = height;
    // Goes from the top down so that each row is read before it is overwritten. For rows 5-10 and
    // 2 lines, 7 goes to 5 and finally 10 to 8, then 9 and 10 are blanked.
    for (int row = r.Y1; row + lines <= r.Y2; ++row) CopyRow(row + lines, row, r);
    for (int row = r.Y2 - lines + 1; row <= r.Y2; ++row) BlankRow(row, r, attr);
}

void ScrollRectDown(int x1, int y1, int x2, int y2, int lines, uint8_t attr) {
    Rect r = Clipped(x1, y1, x2, y2);
    if (r.Empty() || lines <= 0) return;
    int height = r.Y2 - r.Y1 + 1;
    if (lines > height) lines = height;
    // The mirror case must go from the bottom up, for the same reason.
    for (int row = r.Y2; row - lines >= r.Y1; --row) CopyRow(row - lines, row, r);
    for (int row = r.Y1; row < r.Y1 + lines; ++row) BlankRow(row, r, attr);
}

void DrawFrame(int x1, int y1, int x2, int y2, int style, uint8_t attr) {
    const char* f = FrameChars(style);
    // A frame needs at least two columns and two rows. Its corners are not clipped, so a side that
    // lies off the screen is left out, not moved to the screen's edge.
    if (!f || x1 >= x2 || y1 >= y2) return;
    auto ch = [f](int i) { return static_cast<uint8_t>(f[i]); };
    for (int col = x1 + 1; col < x2; ++col) {
        Put(col, y1, ch(4), attr);
        Put(col, y2, ch(4), attr);
    }
    for (int row = y1 + 1; row < y2; ++row) {
        Put(x1, row, ch(5), attr);
        Put(x2, row, ch(5), attr);
    }
    Put(x1, y1, ch(0), attr);
    Put(x2, y1, ch(1), attr);
    Put(x1, y2, ch(2), attr);
    Put(x2, y2, ch(3), attr);
}

SavedRect SaveRect(int x1, int y1, int x2, int y2) {
    Rect r = Clipped(x1, y1, x2, y2);
    SavedRect saved;
    // The default SavedRect has X2 and Y2 of 0, so restoring it changes nothing.
    if (r.Empty()) return saved;
    saved.X1 = r.X1;
    saved.Y1 = r.Y1;
    saved.X2 = r.X2;
    saved.Y2 = r.Y2;
    for (int row = r.Y1; row <= r.Y2; ++row)
        for (int col = r.X1; col <= r.X2; ++col) saved.Cells.push_back(CellAt(col, row));
    return saved;
}

// Reads the cells back in the order SaveRect stored them, row by row; both loops must change
// together.
void RestoreRect(const SavedRect& saved) {
    size_t i = 0;
    for (int row = saved.Y1; row <= saved.Y2; ++row)
        for (int col = saved.X1; col <= saved.X2 && i < saved.Cells.size(); ++col)
            CellAt(col, row) = saved.Cells[i++];
}
