/*
 * Marks a stretch of text with the movement keys, then deletes, copies or moves it. MarkBlock asks
 * for two or three positions and leaves the cursor on the last one, which is where InsertText puts
 * a copied or moved block. LineBuffer is the working copy of the cursor's line: it is stored
 * before marking starts, and a command that changes lines in the text itself has to bring buffer
 * and view back in step. Marks count lines from 1, the text's indexes from 0.
 */
#include "tools/editor/editor_blocks.h"
#include <algorithm>
#include "tools/editor/editor_motions.h"
#include "tools/editor/editor_view.h"
#include "ui/editor_key.h"
#include "ui/wordstar_keys.h"

using namespace WordStar;

namespace {
bool EditAllowed = true;
// MoveBlock clears this around InsertText, because it stores the line and rebuilds the whole view
// itself afterwards.
bool RedrawAfterInsert = true;

// Columns [from, to) of a line, 1-based; parts beyond its end are empty.
std::string Part(std::string_view line, int from, int to) {
    // Both ends are clamped to the line's size before subtracting. Part("abcdef", 2, 4) gives a =
    // 1 and b = 3, so "bc"; a start behind the end of the line gives an empty string.
    auto a = std::min(static_cast<size_t>(std::max(from, 1) - 1), line.size());
    auto b = std::min(static_cast<size_t>(std::max(to, 1) - 1), line.size());
    return a < b ? std::string(line.substr(a, b - a)) : std::string();
}
std::string From(std::string_view line, int from) { return Part(line, from, 1 << 20); }

// Joining two pieces can exceed the editor's line limit; what stands beyond it is dropped.
std::string Cut(std::string s) {
    if (s.size() > MaxLineLength) s.resize(MaxLineLength);
    return s;
}

std::string_view Line(uint32_t lineNo) { return LineView(*Editor().Text, lineNo - 1); }

// Runs a small key loop that moves the real cursor until Enter accepts the position or ^U cancels.
// The position is returned in both cases, so callers must look at `cancelled` first.
BlockMark MarkPosition(const std::string& prompt, bool& cancelled) {
    EditorState& s = Editor();
    StatusText(1, "  " + prompt.substr(0, 40) + " <RETURN>", true, true);
    uint8_t k;
    do {
        HorizontalScroll(false);
        PlaceCursor();
        k = ReadEditorKey();
        s.Key = k;
        switch (k) {
        case CtrlS: if (s.Col > 1) --s.Col; break;
        case CtrlD: if (s.Col < MaxLineLength) ++s.Col; break;
        case CtrlX: LineDown(); break;
        case CtrlE: LineUp(); break;
        case CtrlR: PageUp(); break;
        case CtrlC: PageDown(); break;
        case CtrlF: WordRight(); break;
        case CtrlA: WordLeft(); break;
        case CtrlW: ScrollDown(); break;
        case CtrlZ: ScrollUp(); break;
        case CtrlQ:                       // only its moves: nothing is edited while marking
            ShowPrefix("^Q");
            // The second key goes into s.Key and not into k, so an Enter typed after ^Q does not
            // end the marking.
            s.Key = ReadEditorKey();
            QuickMotion(CommandLetter(s.Key));
            ShowPrefix("  ");
            break;
        default: break;
        }
    } while (k != Enter && k != CtrlU);
    cancelled = k == CtrlU;
    return BlockMark{s.LineNo, s.Col, s.Row};
}

// A text of one line, in the form of the editor's text.
EditorText OneLine(std::string_view line) {
    EditorText t;
    CopyForm(t, *Editor().Text);
    uint32_t at = NoLine;
    InsertLineAfter(t, at, line);
    return t;
}
}  // namespace

bool& EditCommandsAllowed() { return EditAllowed; }

// The cursor's line is stored first, so that the marks refer to text that includes the latest
// typing. A cancelled mark skips the questions after it, and Target keeps its default unless kind
// is 3.
BlockMarks MarkBlock(int kind) {
    BlockMarks m;
    StoreLine();
    EditCommandsAllowed() = false;
    m.Begin = MarkPosition("Blockanfang", m.Cancelled);
    if (!m.Cancelled) m.End = MarkPosition("Blockende", m.Cancelled);
    if (!m.Cancelled && kind == 3) m.Target = MarkPosition("Neue Position", m.Cancelled);
    EditCommandsAllowed() = true;
    return m;
}

bool BlockValid(const BlockMarks& m) {
    return m.Begin.LineNo < m.End.LineNo || (m.Begin.LineNo == m.End.LineNo && m.Begin.Col < m.End.Col);
}

EditorText CopyBlockText(const BlockMarks& m) {
    if (m.Begin.LineNo == m.End.LineNo) return OneLine(Part(Line(m.Begin.LineNo), m.Begin.Col, m.End.Col));
    EditorText chain = OneLine(From(Line(m.Begin.LineNo), m.Begin.Col));
    uint32_t last = 0;
    // MaxFree reads the system's figures; asking once per 256 lines keeps a block of a
    // million lines from taking seconds, and overshoots the limit by 64 KB at most.
    for (uint32_t n = m.Begin.LineNo + 1; n < m.End.LineNo; ++n) {
        if ((n - m.Begin.LineNo) % 256 == 1 && MaxFree() <= LowMemoryLimit) break;
        InsertLineAfter(chain, last, Line(n));
    }
    last = LineCount(chain) - 1;
    InsertLineAfter(chain, last, Part(Line(m.End.LineNo), 1, m.End.Col));
    // The copied lines keep their ends (the pieces of a long line stay one line).
    for (uint32_t j = 0; j + 1 < LineCount(chain); ++j) SetEndOf(chain, j, EndOf(*Editor().Text, m.Begin.LineNo - 1 + j));
    return chain;
}

// A single line goes into LineBuffer alone. Several lines split the cursor's line: with "abcd",
// the cursor on column 3 and the lines "X" and "Y", the buffer becomes "abX" and the new line
// below it "Ycd".
void InsertText(EditorText& chain) {
    EditorState& s = Editor();
    std::string& b = s.LineBuffer;
    PadLine();
    auto at = static_cast<size_t>(std::min(s.Col - 1, static_cast<int>(b.size())));
    if (LineCount(chain) == 1) {
        b = Cut(b.substr(0, at) + std::string(LineView(chain, 0)) + b.substr(at));
        FreeText(chain);
        ShowLine(s.Row, s.Col, b);
        return;
    }
    // Everything that needs memory comes before the text changes: when it fails, the text
    // stays as it was.
    std::string tail = b.substr(at);
    std::string head = Cut(b.substr(0, at) + std::string(LineView(chain, 0)));
    uint32_t lastIndex = LineCount(chain) - 1;
    SetLineText(chain, lastIndex, Cut(std::string(LineView(chain, lastIndex)) + tail));
    // Read before DeleteLine removes the chain's first line; the cursor's line takes over this end
    // further down.
    LineEnd firstEnd = EndOf(chain, 0);
    SetEndOf(chain, lastIndex, EndOf(*s.Text, CurIndex()));   // the tail keeps the line's end
    DeleteLine(chain, 0);
    InsertLines(*s.Text, CurIndex() + 1, chain);
    SetEndOf(*s.Text, CurIndex(), firstEnd);
    b = std::move(head);
    if (RedrawAfterInsert) {
        StoreLine();
        RedrawFrom(s.Row, CurIndex());
    }
}


void DeleteBlock() {
    EditorState& s = Editor();
    BlockMarks m = MarkBlock(2);
    if (!m.Cancelled && BlockValid(m)) {
        if (m.Begin.LineNo == m.End.LineNo) {
            // The cursor stands on the end mark, so LineBuffer already holds the block's only
            // line.
            std::string& b = s.LineBuffer;
            b = Part(b, 1, m.Begin.Col) + From(b, m.End.Col);
            s.Col = m.Begin.Col;
            ShowLine(s.Row, s.Col, b);
        } else {
            std::string joined = Cut(Part(Line(m.Begin.LineNo), 1, m.Begin.Col) + From(Line(m.End.LineNo), m.End.Col));
            LineEnd end = EndOf(*s.Text, m.End.LineNo - 1);
            // The joined text goes in before any line is removed, so running out of memory here
            // leaves all the lines in place.
            SetLineText(*s.Text, m.Begin.LineNo - 1, joined);
            DeleteLines(*s.Text, m.Begin.LineNo, m.End.LineNo - m.Begin.LineNo);
            SetEndOf(*s.Text, m.Begin.LineNo - 1, end);   // the line ends between went with the block
            s.LineNo = m.Begin.LineNo;
            s.Col = m.Begin.Col;
            s.Row = m.Begin.Row;
            StartView();
        }
    }
    RestoreStatusRow();
}

void CopyBlock() {
    BlockMarks m = MarkBlock(3);
    if (!m.Cancelled && BlockValid(m)) {
        // The block is copied before anything is inserted, so the target may lie inside the block.
        EditorText chain = CopyBlockText(m);
        InsertText(chain);
    }
    RestoreStatusRow();
}

void MoveBlock() {
    EditorState& s = Editor();
    BlockMarks m = MarkBlock(3);
    // A block of several lines cannot go to one of its own lines, as those are taken out; within a
    // single line the target may be on the same line.
    bool several = m.Begin.LineNo != m.End.LineNo;
    if (m.Cancelled || !BlockValid(m) ||
        (several && m.Target.LineNo >= m.Begin.LineNo && m.Target.LineNo <= m.End.LineNo)) {
        RestoreStatusRow();
        return;
    }
    EditorText& text = *s.Text;
    // Copies, not views: the text these lines come from is changed below, and the catch block
    // needs the old end line.
    std::string beginLine(Line(m.Begin.LineNo)), endLine(Line(m.End.LineNo));
    std::string joined = Cut(Part(beginLine, 1, m.Begin.Col) + From(endLine, m.End.Col));
    uint32_t d = m.End.LineNo - m.Begin.LineNo;
    EditorText chain;
    if (several) {
        std::string first = From(beginLine, m.Begin.Col), endPart = Part(endLine, 1, m.End.Col);
        LineEnd beginEnd = EndOf(text, m.Begin.LineNo - 1), endEnd = EndOf(text, m.End.LineNo - 1);
        // Takes out the d lines below the beginning line. With `head` put in front the chain has d
        // + 1 lines, and index d is the block's end line.
        chain = TakeLines(text, m.Begin.LineNo, d);
        bool front = false, cut = false;
        try {
            EditorText head = OneLine(first);
            InsertLines(chain, 0, head);
            front = true;
            SetLineText(chain, d, endPart);
            cut = true;
            SetLineText(text, m.Begin.LineNo - 1, joined);
        } catch (const std::bad_alloc&) {
            // The lines go back into the room they left, as they were.
            if (cut) SetLineText(chain, d, endLine);
            // The end line is put back first, while it still has index d; removing the head moves
            // it to d - 1.
            if (front) DeleteLine(chain, 0);
            InsertLines(text, m.Begin.LineNo, chain);
            SetEndOf(text, m.Begin.LineNo - 1, beginEnd);
            throw;
        }
        SetEndOf(chain, 0, beginEnd);
        SetEndOf(text, m.Begin.LineNo - 1, endEnd);    // the joined line ends as the block's end line did
    } else {
        chain = OneLine(Part(beginLine, m.Begin.Col, m.End.Col));
        SetLineText(text, m.Begin.LineNo - 1, joined);
    }
    bool after = s.LineNo > m.End.LineNo;
    if (after) s.LineNo -= d;             // the lines taken out stood above the target
    if (!several && m.Target.LineNo == m.Begin.LineNo && m.Target.Col > m.End.Col)
        s.Col -= m.End.Col - m.Begin.Col;
    // The buffer may still show the line as it was before the block was taken out; InsertText
    // builds on the buffer, so it is read again first.
    s.LineBuffer = std::string(LineView(text, CurIndex()));
    RedrawAfterInsert = false;
    InsertText(chain);
    RedrawAfterInsert = true;
    StoreLine();
    // The cursor's row moves up with the text, but not above the first: row 6 with d = 2 becomes
    // 4, with d = 8 it becomes 1.
    if (after) s.Row = static_cast<int>(d) < s.Row ? s.Row - static_cast<int>(d) : 1;
    StartView();
}
