// The pocket calculator: a modal key pad on the window stack that works on the caller's
// accumulator and leaves the displayed number there on Esc. Also the store of the hardware
// cursor's shape, kept at start-up and used to hide and bring back the cursor.
#pragma once
#include <string>
#include "base/real48.h"

// Top-left corner at screen column x, row y; the window is 17 x 11 cells. Returns after Esc,
// the accumulator holding the number as displayed. "," is taken as the decimal point.
void Calculator(int x, int y, Real48& accumulator);
// What every caller does: calcResult := 0, a shadowed toolkit window under the calculator at
// (25, 10)-(40, 20), the calculator on calcResult, the toolkit window closed again.
void StartCalculator(Real48& calcResult);

void SaveCursorShape();                    // start-up: keeps the current start and end lines
void HideCursor();
void RestoreCursor();

// The display's text of a number: rounded to the decimals (at most nine) that fit in ten
// characters, trailing zeros and point dropped; beyond +-99 999 999 it sets `error`, and while `error` is set the text is
// the overflow message.
std::string FormatNumber(double value, bool& error);
// The typed display as a number; a trailing "." is ignored, text that is no number gives 0.
double ParseDisplay(const std::string& display);
