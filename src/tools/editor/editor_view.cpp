/*
 * Holds the single editor state that the other modules reach through Editor(), and draws it. Text
 * rows are written cell by cell into screen memory, while the status row goes through the
 * console's cursor and attribute. StartView must run with Text set before anything else here is
 * used on a text, as it derives the row limits and loads the first LineBuffer. Drawing whole rows
 * takes the stored text, so edits still in LineBuffer appear there only after StoreLine.
 */
#include "tools/editor/editor_view.h"
#include <algorithm>
#include <cstdio>
#include "platform/console.h"
#include "platform/screen.h"
#include "ui/editor_key.h"

namespace {
EditorState State;
bool Overwrite = false;
// The key that may cut a redraw short; 0 while no command repeats.
uint8_t Repeat = 0;
long Drawn = 0;

constexpr uint8_t TextAttr = 0x0B, ControlAttr = 0x04;

void SetLow() { SetTextAttr(static_cast<uint8_t>(GetTextAttr() & ~0x08)); }
void SetHigh() { SetTextAttr(static_cast<uint8_t>(GetTextAttr() | 0x08)); }

constexpr uint8_t StandInGlyph = 0xA8;     // ¿ for a character the screen's set lacks

Cell Shown(uint8_t ch) {
    // Tested first, because such a code would otherwise be drawn as an ordinary character.
    if (State.Text != nullptr && IsStandIn(*State.Text, ch)) return Cell{StandInGlyph, ControlAttr};
    if (ch >= 32) return Cell{ch, TextAttr};
    // Control characters appear as their letter in the other colour: code 2 as B.
    return Cell{static_cast<uint8_t>(ch + 0x40), ControlAttr};
}

// The screen cell of window column `col`, window row `row`; null outside the screen.
Cell* WindowCell(int col, int row) {
    ConsoleRegion r = GetConsoleRegion();
    int x = r.X1 + col - 1, y = r.Y1 + row - 1;
    if (x < 1 || x > ScreenCols || y < 1 || y > ScreenRows) return nullptr;
    return &CellAt(x, y);
}

// The blanks wipe out digits of a longer number shown before; a value wider than the field is not
// cut.
std::string Padded(unsigned long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace

EditorState& Editor() { return State; }
bool& OverwriteMode() { return Overwrite; }
uint8_t& RepeatKey() { return Repeat; }

void InitEditorScreen() {
    Overwrite = false;
    Repeat = 0;
    Drawn = 0;
    // This also sets Text to null, so a text has to be assigned before any function that reads it.
    State = EditorState{};
}

long RowsDrawn() { return Drawn; }

bool OnLastLine() { return State.LineNo >= LineCount(*State.Text); }

void TrimLine() {
    std::string& b = State.LineBuffer;
    size_t keep = b.find_last_not_of(' ');
    b.resize(keep == std::string::npos ? 0 : keep + 1);
}

// Fills the gap when the cursor stands beyond the line's end: column 10 on a line of 4 characters
// pads it to 9, so that the next character lands in column 10.
void PadLine() {
    std::string& b = State.LineBuffer;
    size_t want = static_cast<size_t>(std::min(State.Col - 1, MaxLineLength));
    if (b.size() < want) b.append(want - b.size(), ' ');
}

// Needs LineNo to name the line that LineBuffer came from. The buffer itself loses its trailing
// blanks, so the cursor may stand beyond its end afterwards.
void StoreLine() {
    TrimLine();
    if (State.LineBuffer != LineView(*State.Text, CurIndex()))
        SetLineText(*State.Text, CurIndex(), State.LineBuffer);
}

uint32_t TopLine() { return State.LineNo - static_cast<uint32_t>(State.Row); }

// Draws from text column `from` to the window's right edge, with blanks after the end of `s`, so
// that a longer old line leaves nothing behind.
void ShowLine(int row, int from, std::string_view s) {
    ++Drawn;
    int last = State.LeftCol + State.Width;
    if (from > last) from = last;
    else if (from <= State.LeftCol) from = State.LeftCol + 1;
    Cell* cell = WindowCell(from - State.LeftCol, State.RowOffset + row);
    if (cell == nullptr) return;
    ConsoleRegion r = GetConsoleRegion();
    // The cells are written as one run of memory, so the count must also stop at the right edge of
    // the screen: on 80 columns a start in column 10 leaves 71 cells.
    int room = ScreenCols - (r.X1 + from - State.LeftCol - 1) + 1;
    int count = std::min(last - from + 1, room);
    for (int i = 0; i < count; ++i) {
        size_t at = static_cast<size_t>(from - 1 + i);
        cell[i] = at < s.size() ? Shown(static_cast<uint8_t>(s[at])) : Cell{' ', TextAttr};
    }
}

void ShowCell(int row, int col, uint8_t ch) {
    if (col <= State.LeftCol || col > State.LeftCol + State.Width) return;
    if (Cell* cell = WindowCell(col - State.LeftCol, State.RowOffset + row)) *cell = Shown(ch);
}

void ShowPrefix(const char* text) {
    if (State.ShowStatus) StatusText(1, text, false, false);
}

bool KeyWaiting() { return ConsoleWaitKey(0); }

void EditorBell() { ConsoleWriteChar(7); }

// Returns with Key equal to the repeat key when it was cut short, and with 0 after a complete
// redraw; the vertical moves loop on this. Another key read on the way does not stop the drawing.
void RedrawFrom(int row, uint32_t index) {
    const EditorText& text = *State.Text;
    // One row more than the cursor can reach is drawn, which fills the window to its last row.
    for (int t = row; t <= State.LastCursorRow + 1; ++t) {
        if (Repeat != 0 && KeyWaiting()) {
            State.Key = ReadEditorKey();
            if (State.Key == Repeat) return;
        }
        if (index < LineCount(text)) ShowLine(t, State.LeftCol + 1, LineView(text, index++));
        else ShowLine(t, State.LeftCol + 1, {});
    }
    State.Key = 0;
}

void StatusText(int col, std::string_view text, bool high, bool clearToEnd) {
    if (high) SetHigh();
    GotoXY(col, 1);
    ConsoleWrite(text);
    if (clearToEnd) ClrEol();
    if (high) SetLow();
}

void StatusLine() {
    // The widths fit ShowPosition: 9 characters before the line number in column 10, and the
    // column number in 22 plus the shift.
    std::string fixed = "   Zeile " + std::string(static_cast<size_t>(5 + State.StatusShift), ' ') +
                        "Spalte     ";
    // The literal is split because b is a hex digit and would be taken into the escape.
    fixed += Overwrite ? "\x9A" "berschreiben" : "Einf\x81gen";
    StatusText(1, fixed, true, true);
}

void RestoreStatusRow() {
    if (State.ShowStatus) {
        StatusLine();
    } else {
        // The row may be the cursor's own line, whose edits have to be in the text before it is
        // drawn.
        StoreLine();
        ShowLine(1, State.LeftCol + 1, LineView(*State.Text, TopLine()));
    }
}

void ShowPosition() {
    int digits = static_cast<int>(std::to_string(State.LineNo).size());
    // A line number of 123456 has one digit too many, so everything behind it moves right by one.
    int shift = std::max(0, digits - 5);
    if (shift != State.StatusShift) {
        State.StatusShift = shift;
        // Comes before the numbers, since the new status line blanks their fields.
        StatusLine();
    }
    GotoXY(10, 1);
    ConsoleWrite(Padded(State.LineNo, 5));
    GotoXY(22 + shift, 1);
    ConsoleWrite(Padded(static_cast<unsigned long>(State.Col), 3));
}

void PlaceCursor() { GotoXY(State.Col - State.LeftCol, State.RowOffset + State.Row); }

// Without `store` the cursor's row is drawn as last stored, but LineBuffer keeps its trailing
// blanks.
void HorizontalScroll(bool store) {
    if (State.Col > State.LeftCol + State.Width) {
        if (store) StoreLine();
        State.LeftCol = State.Col - State.Width;
        RedrawFrom(1, TopLine());
    } else if (State.Col <= State.LeftCol) {
        if (store) StoreLine();
        State.LeftCol = State.Col - 1;
        RedrawFrom(1, TopLine());
    }
}

void StartView() {
    EditorState& s = State;
    s.LeftCol = 0;
    SetLow();
    s.RowOffset = s.ShowStatus ? 1 : 0;
    // A height of 13 gives 11 with the status line and 12 without.
    s.LastCursorRow = s.ShowStatus ? s.Height - 2 : s.Height - 1;
    // The cursor always needs a line to stand on, so an empty text gets one empty line.
    if (TextEmpty(*s.Text)) {
        uint32_t at = NoLine;
        InsertLineAfter(*s.Text, at, "");
        s.Col = 1;
        s.Row = 1;
        s.LineNo = 1;
        SetLow();
        ClrScr();
    } else {
        if (s.Col < 1) s.Col = 1;
        // Leaves one column free at the right: column 80 in a width of 73 gives LeftCol 8 and
        // window column 72.
        if (s.Col >= s.Width) s.LeftCol = s.Col - s.Width + 1;
        // The line number is limited first, because the row is then limited by it.
        s.LineNo = std::clamp<uint32_t>(s.LineNo, 1, LineCount(*s.Text));
        if (s.Row < 1) s.Row = 1;
        if (static_cast<uint32_t>(s.Row) > s.LineNo) s.Row = static_cast<int>(s.LineNo);
        if (s.Row > s.LastCursorRow) s.Row = s.LastCursorRow;
        RedrawFrom(1, TopLine());
    }
    s.LineBuffer = std::string(LineView(*s.Text, CurIndex()));
    if (s.ShowStatus) StatusLine();
}
