// The two small field editors of the standing-order form: text drawn with underscores and
// amounts drawn right-aligned. Both start at the console cursor of the current window, read
// every key through ReadEditorKey and return the key that ended them (Enter or Esc), which
// LastKey holds as well.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "base/real48.h"
#include "winkit/key_reader.h"
#include "ui/wordstar_keys.h"

constexpr uint8_t FieldEnter = WordStar::Enter, FieldEsc = WordStar::Esc;

void ResetFieldEditors();                  // start-up: beep on, Enter and Esc end a field

KeyPress EditTextField(std::string& text, int width);
KeyPress EditAmountField(Real48& amount, int width, int decimals);
// Draw as the editors draw when they start, without reading a key. ShowAmountField also
// rounds the amount to the decimals shown.
void ShowTextField(const std::string& text, int width);
void ShowAmountField(Real48& amount, int width, int decimals);

void FieldBeep();                          // BEL on the console
bool IsFieldWordChar(uint8_t ch);          // digits, letters, cp437 128-154 and 225 (ß)

// A text the amount keys can build ("-", digits, one "."): it reads as a number when it holds
// a digit or the "."; "12." is 12, "." and "-." are 0, "-" alone is none.
bool ReadsAsNumber(std::string_view text, double& value);
