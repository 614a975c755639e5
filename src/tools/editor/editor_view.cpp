#include "tools/editor/editor_view.h"
#include <algorithm>
#include <cstdio>
#include "platform/console.h"
#include "platform/screen.h"
#include "ui/editor_key.h"
#include "ui/wordstar_keys.h"

namespace {
EditorState State;
bool Overwrite = false;
uint8_t Repeat = 0;
long Drawn = 0;

constexpr uint8_t TextAttr = 0x0B, ControlAttr = 0x04;

void SetLow() { SetTextAttr(static_cast<uint8_t>(GetTextAttr() & ~0x08)); }
void SetHigh() { SetTextAttr(static_cast<uint8_t>(GetTextAttr() | 0x08)); }

constexpr uint8_t StandInGlyph = 0xA8;     // ¿ for a character the screen's set lacks

Cell Shown(uint8_t ch) {
    if (State.Text != nullptr && IsStandIn(*State.Text, ch)) return Cell{StandInGlyph, ControlAttr};
    if (ch >= 32) return Cell{ch, TextAttr};
    return Cell{static_cast<uint8_t>(ch + 0x40), ControlAttr};
}

// The screen cell of window column `col`, window row `row`; null outside the screen.
Cell* WindowCell(int col, int row) {
    ConsoleRegion r = GetConsoleRegion();
    int x = r.X1 + col - 1, y = r.Y1 + row - 1;
    if (x < 1 || x > ScreenCols || y < 1 || y > ScreenRows) return nullptr;
    return &CellAt(x, y);
}

std::string Padded(unsigned long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
    return s;
}

// Only the movement's own key repeats. A line change that is part of another command (Enter,
// a word move, a join) must not swallow the keys typed after it while it redraws.
uint8_t RepeatFor(uint8_t key) { return State.Key == key ? key : 0; }

void AfterVerticalMove() {
    Repeat = 0;
    State.LineBuffer = std::string(LineView(*State.Text, CurIndex()));
}
}  // namespace

EditorState& Editor() { return State; }
bool& OverwriteMode() { return Overwrite; }
uint8_t& RepeatKey() { return Repeat; }

void InitEditorScreen() {
    Overwrite = false;
    Repeat = 0;
    Drawn = 0;
    State = EditorState{};
}

long RowsDrawn() { return Drawn; }

bool OnLastLine() { return State.LineNo >= LineCount(*State.Text); }

void TrimLine() {
    std::string& b = State.LineBuffer;
    size_t keep = b.find_last_not_of(' ');
    b.resize(keep == std::string::npos ? 0 : keep + 1);
}

void PadLine() {
    std::string& b = State.LineBuffer;
    size_t want = static_cast<size_t>(std::min(State.Col - 1, MaxLineLength));
    if (b.size() < want) b.append(want - b.size(), ' ');
}

void StoreLine() {
    TrimLine();
    if (State.LineBuffer != LineView(*State.Text, CurIndex()))
        SetLineText(*State.Text, CurIndex(), State.LineBuffer);
}

uint32_t TopLine() { return State.LineNo - static_cast<uint32_t>(State.Row); }

void ShowLine(int row, int from, std::string_view s) {
    ++Drawn;
    int last = State.LeftCol + State.Width;
    if (from > last) from = last;
    else if (from <= State.LeftCol) from = State.LeftCol + 1;
    Cell* cell = WindowCell(from - State.LeftCol, State.RowOffset + row);
    if (cell == nullptr) return;
    ConsoleRegion r = GetConsoleRegion();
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

bool KeyWaiting() { return ConsoleWaitKey(0); }

void EditorBell() { ConsoleWriteChar(7); }

void RedrawFrom(int row, uint32_t index) {
    const EditorText& text = *State.Text;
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
    std::string fixed = "   Zeile " + std::string(static_cast<size_t>(5 + State.StatusShift), ' ') +
                        "Spalte     ";
    fixed += Overwrite ? "\x9A" "berschreiben" : "Einf\x81gen";
    StatusText(1, fixed, true, true);
}

void RestoreStatusRow() {
    if (State.ShowStatus) {
        StatusLine();
    } else {
        StoreLine();
        ShowLine(1, State.LeftCol + 1, LineView(*State.Text, TopLine()));
    }
}

void ShowPosition() {
    int digits = static_cast<int>(std::to_string(State.LineNo).size());
    int shift = std::max(0, digits - 5);
    if (shift != State.StatusShift) {
        State.StatusShift = shift;
        StatusLine();
    }
    GotoXY(10, 1);
    ConsoleWrite(Padded(State.LineNo, 5));
    GotoXY(22 + shift, 1);
    ConsoleWrite(Padded(static_cast<unsigned long>(State.Col), 3));
}

void PlaceCursor() { GotoXY(State.Col - State.LeftCol, State.RowOffset + State.Row); }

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
    s.LastCursorRow = s.ShowStatus ? s.Height - 2 : s.Height - 1;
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
        if (s.Col >= s.Width) s.LeftCol = s.Col - s.Width + 1;
        s.LineNo = std::clamp<uint32_t>(s.LineNo, 1, LineCount(*s.Text));
        if (s.Row < 1) s.Row = 1;
        if (static_cast<uint32_t>(s.Row) > s.LineNo) s.Row = static_cast<int>(s.LineNo);
        if (s.Row > s.LastCursorRow) s.Row = s.LastCursorRow;
        RedrawFrom(1, TopLine());
    }
    s.LineBuffer = std::string(LineView(*s.Text, CurIndex()));
    if (s.ShowStatus) StatusLine();
}

void LineDown() {
    EditorState& s = State;
    if (OnLastLine()) return;
    Repeat = RepeatFor(WordStar::CtrlX);
    StoreLine();
    uint32_t top = TopLine();
    do {
        if (s.Row == s.LastCursorRow) {
            RedrawFrom(s.Row, CurIndex() + 1);
            ++top;
            RedrawFrom(1, top);
        } else {
            ++s.Row;
            s.Key = 0;
        }
        ++s.LineNo;
    } while (s.Key != 0 && !OnLastLine());
    AfterVerticalMove();
    if (s.Key != 0) RedrawFrom(1, top);
}

void LineUp() {
    EditorState& s = State;
    if (s.LineNo <= 1) return;
    Repeat = RepeatFor(WordStar::CtrlE);
    StoreLine();
    uint32_t top = TopLine();
    do {
        if (s.Row == 1) {
            --top;
            RedrawFrom(1, top);
        } else {
            --s.Row;
            s.Key = 0;
        }
        --s.LineNo;
    } while (s.Key != 0 && s.LineNo > 1);
    AfterVerticalMove();
    if (s.Key != 0) RedrawFrom(1, top);
}

void ScrollUp() {
    EditorState& s = State;
    StoreLine();
    uint32_t top = TopLine();
    if (OnLastLine()) return;
    Repeat = WordStar::CtrlZ;
    do {
        if (s.Row > 1) --s.Row;
        else ++s.LineNo;
        ++top;
        RedrawFrom(1, top);
    } while (s.Key != 0 && !OnLastLine());
    AfterVerticalMove();
    if (s.Key != 0) RedrawFrom(1, top);
}

void ScrollDown() {
    EditorState& s = State;
    StoreLine();
    uint32_t top = TopLine();
    if (top == 0) return;
    Repeat = WordStar::CtrlW;
    do {
        if (s.Row < s.LastCursorRow) ++s.Row;
        else --s.LineNo;
        --top;
        RedrawFrom(1, top);
    } while (s.Key != 0 && top != 0);
    AfterVerticalMove();
    if (s.Key != 0) RedrawFrom(1, top);
}

void PageUp() {
    EditorState& s = State;
    if (s.LineNo == 1) return;
    Repeat = WordStar::CtrlR;
    StoreLine();
    do {
        uint32_t n = s.LineNo > static_cast<uint32_t>(s.LastCursorRow) ? s.LastCursorRow : s.LineNo;
        s.LineNo -= n - 1;
        if (s.LineNo < static_cast<uint32_t>(s.Row)) s.Row = static_cast<int>(s.LineNo);
        RedrawFrom(1, TopLine());
    } while (s.Key == WordStar::CtrlR);
    AfterVerticalMove();
}

void PageDown() {
    EditorState& s = State;
    if (OnLastLine()) return;
    Repeat = WordStar::CtrlC;
    StoreLine();
    do {
        uint32_t below = LineCount(*s.Text) - s.LineNo;
        s.LineNo += std::min<uint32_t>(static_cast<uint32_t>(s.LastCursorRow - 1), below);
        if (OnLastLine()) s.Row = 1;
        RedrawFrom(1, TopLine());
    } while (s.Key == WordStar::CtrlC);
    AfterVerticalMove();
}
