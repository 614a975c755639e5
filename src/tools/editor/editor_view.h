// The editing state of a running editor and everything it shows: the text rows written
// straight into screen memory, the status line, the cursor, and the redraw that a repeating
// key cuts short. The other editor modules work on this state.
#pragma once
#include <cstdint>
#include <string>
#include "tools/editor/text_buffer.h"

struct EditorState {
    EditorText* Text = nullptr;
    std::string LineBuffer;                // the cursor's line while it is edited, <= 255;
                                           // text column c is LineBuffer[c - 1]
    uint32_t LineNo = 1;                   // the cursor's line, 1-based; its index is LineNo - 1
    int Col = 1;                           // 1..256, may lie beyond the line's end
    int Row = 1;                           // text row of the cursor's line, 1..LastCursorRow
    int Width = 73, Height = 13;
    bool ShowStatus = true;
    uint8_t Key = 0;
    int LeftCol = 0;                       // text columns scrolled out at the left
    int RowOffset = 1;
    int LastCursorRow = 11;
    int StatusShift = 0;                   // columns a line number of more than 5 digits adds
};

EditorState& Editor();

// Program-run state: kept when the editor is left and entered again.
bool& OverwriteMode();
uint8_t& RepeatKey();
void InitEditorScreen();                   // start-up: insert mode, no repeating command

// The lines are numbered in the text, so the cursor's line is found without a walk.
inline uint32_t CurIndex() { return Editor().LineNo - 1; }
bool OnLastLine();
void StoreLine();
void TrimLine();
void PadLine();
uint32_t TopLine();                        // index of the line on text row 1
void StartView();
void StatusLine();
// After a prompt in row 1: the status line again, or the text's first row when it is hidden.
void RestoreStatusRow();
void ShowPosition();
void ShowLine(int row, int from, std::string_view s);
void ShowCell(int row, int col, uint8_t ch);   // one cell of the cursor's row, as ShowLine would
void RedrawFrom(int row, uint32_t index);  // index NoLine (or past the end): blank rows
// Writes on the status row (window row 1) from `col`, in high or the current low intensity,
// and clears the rest of the row when asked.
void StatusText(int col, std::string_view text, bool high, bool clearToEnd);
// A command's prefix ("^Q", or blanks to take it away again) at the start of the status line.
void ShowPrefix(const char* text);
bool KeyWaiting();                         // a key (not a mouse event) can be read at once
void EditorBell();
void PlaceCursor();                        // the console cursor at the cursor's text position
void HorizontalScroll(bool store);         // brings the cursor back into view
// For tests: text rows written so far (every ShowLine counts one).
long RowsDrawn();
