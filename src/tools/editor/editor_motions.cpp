/*
 * Moves the cursor by changing line, row, column and left edge in the shared editor state. A move
 * to another line keeps a fixed order: StoreLine while LineNo still names the old line, then the
 * new LineNo, then LineBuffer loaded from it. Vertical moves that scroll also set RepeatKey, which
 * lets RedrawFrom break off when the same key is waiting; the move then takes its next step at
 * once. Row must never exceed LineNo, because TopLine is their unsigned difference.
 */
#include "tools/editor/editor_motions.h"
#include <string>
#include "tools/editor/editor_view.h"
#include "ui/wordstar_keys.h"

using namespace WordStar;

namespace {
std::string& Buf() { return Editor().LineBuffer; }
int Length() { return static_cast<int>(Buf().size()); }
// Valid only for columns 1 to Length(); the loops below test the column first.
uint8_t CharAt(int col) { return static_cast<uint8_t>(Buf()[static_cast<size_t>(col - 1)]); }

// Only the movement's own key repeats. A line change that is part of another command (Enter,
// a word move, a join) must not swallow the keys typed after it while it redraws.
uint8_t RepeatFor(uint8_t key) { return Editor().Key == key ? key : 0; }

// With the repeat key at 0 RedrawFrom reads no keys, so a redraw after this call runs to its end.
void AfterVerticalMove() {
    RepeatKey() = 0;
    Editor().LineBuffer = std::string(LineView(*Editor().Text, CurIndex()));
}
}  // namespace

bool IsWordChar(uint8_t ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
    switch (ch) {
    case 0x84: case 0x94: case 0x81: case 0x8E: case 0x99: case 0x9A: case 0xE1: return true;
    default: return false;
    }
}

char CommandLetter(uint8_t key) {
    // ^R is 0x12, and 0x12 + 0x40 is 0x52, the letter R.
    if (key >= 1 && key <= 26) return static_cast<char>(key + 0x40);
    if (key >= 'a' && key <= 'z') return static_cast<char>(key - 0x20);
    if (key >= 'A' && key <= 'Z') return static_cast<char>(key);
    return 0;
}

// Skips the rest of the current word, then the gap: in "ab, cd" column 1 leads to 3 and then to 5.
// Without a further word the cursor stops just after the line, and the next call goes on to the
// following line.
void WordRight() {
    EditorState& s = Editor();
    if (Length() < s.Col) {
        if (OnLastLine()) return;
        LineDown();
        s.Col = 1;
        // A word that begins in column 1 is already the target; the loops below would skip it.
        if (Length() > 0 && IsWordChar(CharAt(1))) return;
    }
    while (s.Col <= Length() && IsWordChar(CharAt(s.Col))) ++s.Col;
    while (s.Col <= Length() && !IsWordChar(CharAt(s.Col))) ++s.Col;
}

// Runs one column past the word's start and steps back at the end: in "ab cd" from column 4 it
// goes over the blank and "ab" to 0, then to 1.
void WordLeft() {
    EditorState& s = Editor();
    if (Length() < s.Col) s.Col = Length() + 1;
    --s.Col;
    while (s.Col > 0 && !IsWordChar(CharAt(s.Col))) --s.Col;
    // No word to the left: the cursor goes just after the end of the previous line, or to column 1
    // in the first line.
    if (s.Col == 0) {
        if (s.LineNo > 1) {
            LineUp();
            s.Col = Length();
        }
    } else {
        while (s.Col > 0 && IsWordChar(CharAt(s.Col))) --s.Col;
    }
    ++s.Col;
}

void GoTextStart() {
    EditorState& s = Editor();
    StoreLine();
    s.LineNo = 1;
    Buf() = std::string(LineView(*s.Text, 0));
    s.Col = 1;
    s.Row = 1;
    s.LeftCol = 0;
    RedrawFrom(1, 0);
}

void GoTextEnd() {
    EditorState& s = Editor();
    StoreLine();
    uint32_t last = LineCount(*s.Text);
    uint32_t steps = last - s.LineNo;
    uint32_t room = static_cast<uint32_t>(s.LastCursorRow - s.Row);
    s.Row += static_cast<int>(steps < room ? steps : room);
    s.LineNo = last;
    Buf() = std::string(LineView(*s.Text, CurIndex()));
    TrimLine();
    s.Col = Length() + 1;
    if (s.Col > s.LeftCol + s.Width) s.LeftCol = s.Col - s.Width;
    RedrawFrom(1, TopLine());
}

void TopOfWindow() {
    EditorState& s = Editor();
    StoreLine();
    s.LineNo = s.LineNo - static_cast<uint32_t>(s.Row) + 1;
    s.Row = 1;
    Buf() = std::string(LineView(*s.Text, CurIndex()));
}

void BottomOfWindow() {
    EditorState& s = Editor();
    StoreLine();
    while (!OnLastLine() && s.Row < s.LastCursorRow) {
        ++s.Row;
        ++s.LineNo;
    }
    Buf() = std::string(LineView(*s.Text, CurIndex()));
}

void LineDown() {
    EditorState& s = Editor();
    if (OnLastLine()) return;
    // Key still holds the command's key here; the loop below overwrites it, so it has to be
    // compared first.
    RepeatKey() = RepeatFor(CtrlX);
    StoreLine();
    uint32_t top = TopLine();
    do {
        if (s.Row == s.LastCursorRow) {
            RedrawFrom(s.Row, CurIndex() + 1);
            ++top;
            RedrawFrom(1, top);
        } else {
            ++s.Row;
            // Inside the window one step is enough and needs no drawing; 0 ends the loop.
            s.Key = 0;
        }
        ++s.LineNo;
    } while (s.Key != 0 && !OnLastLine());
    AfterVerticalMove();
    // A key still set means that the last redraw was cut short when the text's end stopped the
    // loop, so the window is completed here.
    if (s.Key != 0) RedrawFrom(1, top);
}

void LineUp() {
    EditorState& s = Editor();
    if (s.LineNo <= 1) return;
    RepeatKey() = RepeatFor(CtrlE);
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
    EditorState& s = Editor();
    StoreLine();
    uint32_t top = TopLine();
    if (OnLastLine()) return;
    RepeatKey() = CtrlZ;
    do {
        // The cursor keeps its line while that stays visible, and in row 1 moves on to the next
        // line. Either way LineNo minus Row grows by one, in step with top.
        if (s.Row > 1) --s.Row;
        else ++s.LineNo;
        ++top;
        RedrawFrom(1, top);
    } while (s.Key != 0 && !OnLastLine());
    AfterVerticalMove();
    if (s.Key != 0) RedrawFrom(1, top);
}

void ScrollDown() {
    EditorState& s = Editor();
    StoreLine();
    uint32_t top = TopLine();
    if (top == 0) return;
    RepeatKey() = CtrlW;
    do {
        // The reverse of ScrollUp: at the last cursor row the cursor goes to the line above
        // instead.
        if (s.Row < s.LastCursorRow) ++s.Row;
        else --s.LineNo;
        --top;
        RedrawFrom(1, top);
    } while (s.Key != 0 && top != 0);
    AfterVerticalMove();
    if (s.Key != 0) RedrawFrom(1, top);
}

void PageUp() {
    EditorState& s = Editor();
    if (s.LineNo == 1) return;
    RepeatKey() = CtrlR;
    StoreLine();
    do {
        uint32_t n = s.LineNo > static_cast<uint32_t>(s.LastCursorRow) ? s.LastCursorRow : s.LineNo;
        s.LineNo -= n - 1;
        // Near the start the row has to shrink with the line number, or TopLine would wrap around.
        if (s.LineNo < static_cast<uint32_t>(s.Row)) s.Row = static_cast<int>(s.LineNo);
        RedrawFrom(1, TopLine());
    } while (s.Key == CtrlR);
    AfterVerticalMove();
}

void PageDown() {
    EditorState& s = Editor();
    if (OnLastLine()) return;
    RepeatKey() = CtrlC;
    StoreLine();
    do {
        uint32_t below = LineCount(*s.Text) - s.LineNo;
        s.LineNo += std::min<uint32_t>(static_cast<uint32_t>(s.LastCursorRow - 1), below);
        // The last line is shown in row 1, with blank rows below it.
        if (OnLastLine()) s.Row = 1;
        RedrawFrom(1, TopLine());
    } while (s.Key == CtrlC);
    AfterVerticalMove();
}

bool QuickMotion(char letter) {
    EditorState& s = Editor();
    switch (letter) {
    case 'R': GoTextStart(); break;
    case 'C': GoTextEnd(); break;
    case 'E': TopOfWindow(); break;
    case 'X': BottomOfWindow(); break;
    // S and D change only the column; HorizontalScroll has to follow to bring it into view.
    case 'S': s.Col = 1; break;
    case 'D':
        TrimLine();
        s.Col = Length() + 1;
        break;
    default: return false;
    }
    return true;
}
