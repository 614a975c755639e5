// Field readers: a prompt followed by an input field, edited in overwrite mode with the
// cursor on its first character. Each returns the key that ended it: Enter, Esc,
// Key::MouseLeft or Key::MouseRight, and, where `upDown` is set, Key::Up or Key::Down.
// Esc and the right button leave the value unchanged.
#pragma once
#include <cstdint>
#include <string>
#include "winkit/key_reader.h"

struct FieldStyle {
    uint8_t PromptAttr = 0x4F;             // prompt (white on red)
    uint8_t FieldAttr = 0x4F;              // input field
    uint8_t FrameAttr = 0x43;              // frame around prompt and field, when asked for
};
void SetFieldReaderStyle(const FieldStyle& style);
FieldStyle FieldReaderStyle();
void ResetFieldReaders();                  // start-up: the default style

// Row 25 messages (15 on 4), each waits for a key and restores the row.
void ShowWrongNumber();                    // "Falsche Nummer - weiter beliebige Taste "
void ShowRangeError(long min, long max);   // "Fehler: Wert muß zwischen ... sein - ..."

KeyPress ReadTextField(int col, int row, const std::string& prompt, int width, std::string& value,
                  bool framed = false, bool upDown = false);
// A text field for a file name in the current directory: "/" is refused with the bell.
KeyPress ReadFileNameField(int col, int row, const std::string& prompt, int width, std::string& value);
// A number field refuses to end empty; a text that is no number gives ShowWrongNumber,
// one outside [min, max] ShowRangeError, and editing goes on.
KeyPress ReadNumberField(int col, int row, const std::string& prompt, int width, long min, long max,
                    long& value, bool framed = false);
// J or N ends at once (returning Enter); Return keeps the preset; Esc leaves the value unchanged.
KeyPress ReadYesNoField(int col, int row, const std::string& prompt, bool& value);
// Picture field: '9' a digit, 'X' any character, other picture characters are literals that
// the cursor skips. The text has the picture's length; unfilled places are blanks.
KeyPress ReadPictureField(int col, int row, const std::string& picture, std::string& text,
                     bool upDown = false);
// An amount in a picture of intDigits digits, a decimal comma and `decimals` digits
// ("99999,99"), shown right-aligned with a decimal comma.
KeyPress ReadAmountField(int col, int row, int intDigits, int decimals, double& value,
                    bool upDown = false);
std::string FormatAmountComma(double value, int width, int decimals);   // "  650,00"
