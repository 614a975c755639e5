/*
 * Turns keystrokes into changes of the text. EditText fills the shared editor state, then repeats:
 * scroll, place the cursor, read a key into Key, and let Execute pick the command. Edits within a
 * line work on LineBuffer, while splitting, joining and deleting lines also change the text, so
 * their order against StoreLine matters. Key doubles as the loop's signal: a command that leaves
 * Esc in it ends the editor, once the cursor's line could be stored. Exhausted memory is caught
 * around each round and the editor goes on.
 */
#include "tools/editor/editor_commands.h"
#include <algorithm>
#include <new>
#include "platform/console.h"
#include "tools/editor/editor_blocks.h"
#include "tools/editor/editor_find.h"
#include "tools/editor/editor_motions.h"
#include "tools/editor/editor_view.h"
#include "ui/editor_key.h"
#include "ui/wordstar_keys.h"

using namespace WordStar;

namespace {
std::string& Buf() { return Editor().LineBuffer; }
int Length() { return static_cast<int>(Buf().size()); }
uint8_t CharAt(int col) { return static_cast<uint8_t>(Buf()[static_cast<size_t>(col - 1)]); }

void ShowCursorLine(int from) { ShowLine(Editor().Row, from, Buf()); }

void TypeChar() {
    EditorState& s = Editor();
    std::string& b = Buf();
    // A full line gives up one trailing blank to make room for the new character.
    if (b.size() == MaxLineLength && b.back() == ' ') b.pop_back();
    if (b.size() >= MaxLineLength || s.Col > MaxLineLength) {
        EditorBell();
        return;
    }
    // Fills a short line up to the cursor first; insert needs a position that is not behind the
    // string's end.
    PadLine();
    auto at = static_cast<size_t>(s.Col - 1);
    if (!OverwriteMode()) {
        b.insert(at, 1, static_cast<char>(s.Key));
        ShowCursorLine(s.Col);
    } else {
        if (at < b.size()) b[at] = static_cast<char>(s.Key);
        else b.push_back(static_cast<char>(s.Key));
        ShowCell(s.Row, s.Col, s.Key);
    }
    ++s.Col;
}

// The cursor must stand on a character; both callers compare its column with the line's length
// first.
void DeleteChar() {
    Buf().erase(static_cast<size_t>(Editor().Col - 1), 1);
    ShowCursorLine(Editor().Col);
}

// Appends the next line to the buffer and removes it from the text. If the two together exceed the
// limit, the bell rings and both stay as they are. Callers see to it that the buffer reaches the
// cursor, so the appended text starts there.
void JoinNextLine() {
    EditorState& s = Editor();
    if (OnLastLine()) return;
    std::string_view next = LineView(*s.Text, CurIndex() + 1);
    if (Buf().size() + next.size() > MaxLineLength) {
        EditorBell();
        return;
    }
    LineEnd end = EndOf(*s.Text, CurIndex() + 1);   // the joined line ends where the next one did
    Buf().append(next);
    ShowCursorLine(s.Col);
    // `next` is a view into this line, so it is removed only after it was appended.
    DeleteLine(*s.Text, CurIndex() + 1);
    SetEndOf(*s.Text, CurIndex(), end);
    RedrawFrom(s.Row + 1, CurIndex() + 1);
}

void DeleteForward() {
    if (Length() >= Editor().Col) {
        DeleteChar();
    } else {
        PadLine();
        JoinNextLine();
    }
}

// Behind the line's end the cursor just moves left. In column 1 the line is joined to the one
// above, with the cursor at the seam; at the very start of the text nothing happens.
void DeleteBackward() {
    EditorState& s = Editor();
    if (s.Col > 1) {
        --s.Col;
        if (Length() >= s.Col) DeleteChar();
    } else if (s.LineNo > 1) {
        LineUp();
        s.Col = Length() + 1;
        JoinNextLine();
    }
}

// Deletes from the cursor to the end of the word, or one other character, and then the blanks that
// follow. In "foo  bar" with the cursor on column 1, i stops at 6 and five characters go, leaving
// "bar". Behind the line's end it joins the next line instead.
void DeleteWord() {
    EditorState& s = Editor();
    if (Length() < s.Col) {
        PadLine();
        JoinNextLine();
        return;
    }
    int i = s.Col;
    if (IsWordChar(CharAt(i))) {
        while (i <= Length() && IsWordChar(CharAt(i))) ++i;
    } else {
        ++i;
    }
    while (i <= Length() && CharAt(i) == ' ') ++i;
    Buf().erase(static_cast<size_t>(s.Col - 1), static_cast<size_t>(i - s.Col));
    ShowCursorLine(s.Col);
}

void DeleteCurrentLine() {
    EditorState& s = Editor();
    if (OnLastLine()) {
        // The last line is emptied and not removed, so the text keeps at least one line.
        Buf().clear();
        StoreLine();
        ShowCursorLine(s.LeftCol + 1);
    } else {
        RepeatKey() = CtrlY;
        // The loop does not set s.Key itself; it goes on while the calls in it leave ^Y there, and
        // stops at the last line.
        while (s.Key == CtrlY && !OnLastLine()) {
            DeleteLine(*s.Text, CurIndex());  // the next line takes its place
            RedrawFrom(s.Row, CurIndex());
        }
        RepeatKey() = 0;
        if (s.Key == CtrlY) RedrawFrom(1, TopLine());
    }
    // The buffer still holds the deleted line; storing it later would overwrite the line that
    // moved up.
    Buf() = std::string(LineView(*s.Text, CurIndex()));
    s.Col = 1;
}

// With "hello world" and the cursor on column 7, "world" becomes a new line and "hello " stays.
// Further rounds find nothing behind the cursor and insert empty lines. The cursor does not move.
void SplitLine() {
    EditorState& s = Editor();
    do {
        auto at = static_cast<size_t>(s.Col - 1);
        std::string tail = at < Buf().size() ? Buf().substr(at) : std::string();
        uint32_t index = CurIndex();
        InsertLineAfter(*s.Text, index, tail);   // first: when memory fails, the line stays whole
        if (at < Buf().size()) Buf().resize(at);
        StoreLine();
        RedrawFrom(s.Row, CurIndex());
    } while (s.Key != 0);
    RepeatKey() = 0;
}

void NewLine() {
    // The split needs the old column, so it comes before the cursor goes to column 1. In overwrite
    // mode Enter is just a move to the next line.
    if (!OverwriteMode()) SplitLine();
    Editor().Col = 1;
    LineDown();
}

void Tab() {
    int& col = Editor().Col;
    // Stops are the multiples of 8: column 1 goes to 8, 8 to 16, 245 to 248. From 246 on the
    // cursor stays. No blanks are inserted.
    if (col < 246) col = (col / 8 + 1) * 8;
}

void ToggleMode() {
    OverwriteMode() = !OverwriteMode();
    if (Editor().ShowStatus)
        StatusText(26 + Editor().StatusShift, OverwriteMode() ? "\x9A" "berschreiben" : "Einf\x81gen", true, true);
}

void ControlChar() {
    EditorState& s = Editor();
    ShowPrefix("^P");
    // Keeps the low five bits, so "A", "a" and ^A all give 1.
    auto c = static_cast<uint8_t>(ReadEditorKey() & 0x1F);
    if (s.ShowStatus) {
        StatusText(1, "  ", false, false);
        PlaceCursor();
    }
    // Line feed, carriage return and ^Z would act as line end or end of file in a saved text, so
    // they are not inserted.
    if (c != CtrlJ && c != CtrlM && c != CtrlZ) {
        s.Key = c;
        TypeChar();
    }
    // An inserted Esc character must not be left in Key, where EditText would take it as the wish
    // to leave.
    s.Key = 0;
}

void BlockCommand() {
    EditorState& s = Editor();
    ShowPrefix("^K");
    s.Key = ReadEditorKey();
    switch (CommandLetter(s.Key)) {
    // These letters end the editor by passing Esc to the main loop; whether to save is asked by
    // its caller.
    case 'D': case 'X': case 'S': case 'Q': case 'M': s.Key = Esc; break;
    case 'Y': DeleteBlock(); break;
    case 'R': ReadFile(); break;
    case 'W': WriteBlock(); break;
    case 'C': CopyBlock(); break;
    case 'V': MoveBlock(); break;
    default: break;
    }
    ShowPrefix("  ");
}

void Execute() {
    EditorState& s = Editor();
    switch (s.Key) {
    case CtrlA: WordLeft(); break;
    case CtrlC: PageDown(); break;
    case CtrlD: if (s.Col < MaxLineLength) ++s.Col; break;
    case CtrlE: LineUp(); break;
    case CtrlF: WordRight(); break;
    case CtrlG: DeleteForward(); break;
    case CtrlH: DeleteBackward(); break;
    case CtrlI: Tab(); break;
    case CtrlK: BlockCommand(); break;
    case CtrlL: RepeatSearch(); break;
    case CtrlM: NewLine(); break;
    case CtrlN: RepeatKey() = CtrlN; SplitLine(); break;
    case CtrlP: ControlChar(); break;
    case CtrlQ: QuickCommand(); break;
    case CtrlR: PageUp(); break;
    case CtrlS: if (s.Col > 1) --s.Col; break;
    case CtrlT: DeleteWord(); break;
    case CtrlV: ToggleMode(); break;
    case CtrlW: ScrollDown(); break;
    case CtrlX: LineDown(); break;
    case CtrlY: DeleteCurrentLine(); break;
    case CtrlZ: ScrollUp(); break;
    default:
        if (s.Key >= 0x20) TypeChar();
        break;
    }
}
// A command whose memory ran out changed nothing that was stored; the cursor's line keeps
// what was typed into it.
void CommandFailedForMemory() {
    EditorState& s = Editor();
    RepeatKey() = 0;
    EditCommandsAllowed() = true;
    s.Key = 0;
    s.LineNo = std::min<uint32_t>(s.LineNo, LineCount(*s.Text));
    s.Row = std::clamp(s.Row, 1, std::min<int>(s.LastCursorRow, static_cast<int>(s.LineNo)));
    StatusText(1, "\x07" "SpeicherVoll! Der Befehl wurde nicht ausgef\x81hrt <ESC> ", true, true);
    while (ReadEditorKey() != Esc) {
    }
    // The rows are drawn from the stored text, then the cursor's row from the buffer, which may
    // hold typing not stored yet.
    RedrawFrom(1, TopLine());
    ShowLine(s.Row, s.LeftCol + 1, Buf());
    RestoreStatusRow();
}

// The cursor's line goes into the text before the editor ends; without memory for it, the
// editor goes on.
bool StoredAtEnd() {
    try {
        StoreLine();
        return true;
    } catch (const std::bad_alloc&) {
        CommandFailedForMemory();
        return false;
    }
}
}  // namespace

void ResetEditorCommands() { EditCommandsAllowed() = true; }

void QuickCommand() {
    EditorState& s = Editor();
    ShowPrefix("^Q");
    s.Key = ReadEditorKey();
    char letter = CommandLetter(s.Key);
    // A letter QuickMotion has handled is done; the editing letters count only when editing is
    // allowed.
    bool edits = !QuickMotion(letter) && EditCommandsAllowed();
    switch (edits ? letter : 0) {
    case 'L':
        // Reading the line from the text again drops the changes made since it was last stored.
        Buf() = std::string(LineView(*s.Text, CurIndex()));
        TrimLine();
        ShowCursorLine(s.LeftCol + 1);
        if (Length() < s.Col) s.Col = Length() + 1;
        break;
    case 'Y':
        // Guarded because resize would otherwise lengthen a short line with zero characters.
        if (Length() >= s.Col) Buf().resize(static_cast<size_t>(s.Col - 1));
        ShowCursorLine(s.Col);
        break;
    case 'F':
        FindCommand(true);
        SetLastSearchKind(SearchKind::Find);
        break;
    case 'A':
        ReplaceCommand(true);
        SetLastSearchKind(SearchKind::Replace);
        break;
    default: break;
    }
    ShowPrefix("  ");
}

void EditText(EditorText& text, int& col, int& row, uint32_t& lineNo, int width, int height,
              bool showStatus, bool shortLoad) {
    EditorState& s = Editor();
    s = EditorState{};
    s.Text = &text;
    s.Col = col;
    s.Row = row;
    s.LineNo = lineNo;
    s.Width = width;
    s.Height = height;
    s.ShowStatus = showStatus;
    StartView();
    bool bellDue = shortLoad;
    do {
        if (s.ShowStatus) ShowPosition();
        // A shortened text keeps saying so; low memory rings at every key as well.
        bool low = MaxFree() < LowMemoryLimit;
        if (low || shortLoad) {
            GotoXY(1, 1);
            // The bell character goes out at every key while memory is low, but just once for a
            // shortened text.
            ConsoleWrite(low || bellDue ? "\x07" "SpeicherVoll!" : "SpeicherVoll!");
            bellDue = false;
        }
        try {
            HorizontalScroll(true);
            PlaceCursor();
            s.Key = ReadEditorKey();
            Execute();
        } catch (const std::bad_alloc&) {
            CommandFailedForMemory();
        }
    } while (s.Key != Esc || !StoredAtEnd());
    col = s.Col;
    row = s.Row;
    lineNo = s.LineNo;
}
