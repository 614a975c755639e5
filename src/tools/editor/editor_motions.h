// The editor's motions: the cursor's moves by character class, word, window, page and
// text, and the vertical moves with their key repeat. Every command that moves the cursor
// without changing the text is here, for the key table, the block marking and the search.
#pragma once
#include <cstdint>

bool IsWordChar(uint8_t ch);               // 0-9, A-Z, a-z, ä ö ü Ä Ö Ü ß
// A command's second key as its letter: ^R, 'R' and 'r' all give 'R'.
char CommandLetter(uint8_t key);

void WordLeft();
void WordRight();
void GoTextStart();
void GoTextEnd();
void TopOfWindow();
void BottomOfWindow();
void LineDown();
void LineUp();
void ScrollUp();
void ScrollDown();
void PageUp();
void PageDown();
// The moves of ^Q (R C E X S D) by their letter; false for any other letter.
bool QuickMotion(char letter);
