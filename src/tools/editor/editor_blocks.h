// Block commands: the user marks the block's beginning and end (and for copy and move the
// new position) with the movement keys; the command works on the text between the marks and
// forgets them.
#pragma once
#include <cstdint>
#include <string>
#include "tools/editor/text_buffer.h"

struct BlockMark {
    uint32_t LineNo = 1;
    int Col = 1, Row = 1;
};

struct BlockMarks {
    BlockMark Begin, End, Target;
    bool Cancelled = false;
};

bool& EditCommandsAllowed();               // false while a block is being marked

// Kind 2: beginning and end; kind 3: also the new position. Ends with the cursor on the last mark.
BlockMarks MarkBlock(int kind);
bool BlockValid(const BlockMarks& marks);
// The block's text as lines (the line ends between them belong to the block).
EditorText CopyBlockText(const BlockMarks& marks);
// Inserts the lines at the cursor and takes them over; the cursor stays at their start.
void InsertText(EditorText& chain);

void DeleteBlock();
void CopyBlock();
void MoveBlock();
void WriteBlock();
void ReadFile();
