// The editor's main loop and its key table: WordStar control keys, the ^Q and ^K prefixes,
// ^P for control characters, and typed characters.
#pragma once
#include <cstdint>
#include "tools/editor/text_buffer.h"

// Runs until Esc or an ending command; the text then holds at least one line and col, row
// and lineNo the last cursor position. The console region must be the editor's window.
// `shortLoad` shows "SpeicherVoll!" from the start: the text is only the start of its file.
void EditText(EditorText& text, int& col, int& row, uint32_t& lineNo, int width, int height,
              bool showStatus, bool shortLoad = false);

void ResetEditorCommands();                // start-up
void QuickCommand();
