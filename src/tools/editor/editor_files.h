// The menu entry "Editor": asks for the file, runs the editor on it and asks whether to
// save; a save that fails keeps the old file and goes back to the text. Also the editor's
// start-up action.
#pragma once
#include <string>

void RunTextEditor();
void InitTextEditor();                     // start-up: screen selection, modes, search state

// The console line input of the file prompts: Backspace or ^S removes a character, Esc or
// ^A all, ^D and ^F bring back one or all of the rest of the previous input; at most 126
// characters, of which the first 40 are the name.
std::string ReadFileName();
