// The date field: a date typed digit by digit as TTMMJJ, shown TT.MM.JJ with the points placed
// by the field. Whether six digits make a date is asked of the caller's rule.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "winkit/key_reader.h"

using DateRule = bool (*)(std::string_view ttmmjj);

// Edits `ttmmjj`: a stored date is shown and waits; "000000" (or any text not six long) starts
// on the first digit with the current year preset. Returns the key that ended it: Enter (also
// when the last digit completes a date), Key::Down or Key::MouseLeft, each with a date `valid`
// takes; Esc, Key::MouseRight, and Key::Up when `upLeaves`, each with `ttmmjj` unchanged. The
// cursor is placed on the next digit; showing and hiding it is the caller's.
KeyPress ReadDateField(int col, int row, uint8_t attr, std::string& ttmmjj, bool upLeaves, DateRule valid);
