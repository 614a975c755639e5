#include "winkit/date_field.h"
#include <algorithm>
#include "base/dates.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
// While day and month are typed the year is still open, so 29 February may yet become valid.
constexpr int AnyLeapYear = 2000;

struct DateDigits {
    char D[6];                             // '0'..'9' or '_'
    int Pos = 0;                           // the next digit to type, 0..6

    int Two(int at) const { return (D[at] - '0') * 10 + (D[at + 1] - '0'); }
    bool Complete() const {
        return std::all_of(D, D + 6, [](char c) { return c >= '0' && c <= '9'; });
    }
    std::string Text() const { return std::string(D, 6); }
};

bool DayFitsMonth(int day, int month) {
    return day >= 1 && month >= 1 && month <= 12 && day <= DaysInMonth(month, AnyLeapYear);
}

bool ValidDate(const DateDigits& d, DateRule valid) { return d.Complete() && valid(d.Text()); }

// The first digit of day or month at d.Pos. One that no second digit may follow stands alone
// with a leading 0, as does one followed by a point.
void TakeFirstDigit(DateDigits& d, char c, bool alone) {
    int at = d.Pos;
    if (alone) {
        d.D[at] = '0';
        d.D[at + 1] = c;
        d.Pos = at + 2;
    } else {
        d.D[at] = c;
        d.Pos = at + 1;
    }
}

void PointAfterFirstDigit(DateDigits& d) {
    d.Pos -= 1;
    TakeFirstDigit(d, d.D[d.Pos], true);
}

// Takes one typed key at the current position; false when the field refuses it.
bool TakeDateKey(DateDigits& d, int key, DateRule valid) {
    bool digit = key >= '0' && key <= '9';
    char c = static_cast<char>(key);
    switch (d.Pos) {
    case 0:
        if (!digit) return false;
        TakeFirstDigit(d, c, c >= '4');
        return true;
    case 1:
        if (key == '.' && (d.D[0] == '1' || d.D[0] == '2')) {
            PointAfterFirstDigit(d);
            return true;
        }
        if (!digit || (d.D[0] == '0' && c == '0') || (d.D[0] == '3' && c > '1')) return false;
        d.D[1] = c;
        d.Pos = 2;
        return true;
    case 2:
        if (!digit || (c >= '2' && !DayFitsMonth(d.Two(0), c - '0'))) return false;
        TakeFirstDigit(d, c, c >= '2');
        return true;
    case 3: {
        if (key == '.' && d.D[2] == '1') {
            if (!DayFitsMonth(d.Two(0), 1)) return false;
            PointAfterFirstDigit(d);
            return true;
        }
        if (!digit || !DayFitsMonth(d.Two(0), (d.D[2] - '0') * 10 + (c - '0'))) return false;
        d.D[3] = c;
        d.Pos = 4;
        return true;
    }
    case 4:
        if (!digit) return false;
        d.D[4] = c;
        d.Pos = 5;
        return true;
    default: {
        if (!digit) return false;
        DateDigits next = d;
        next.D[5] = c;
        if (!ValidDate(next, valid)) return false;
        d.D[5] = c;
        d.Pos = 6;
        return true;
    }
    }
}

void ShowDate(int col, int row, uint8_t attr, const DateDigits& d) {
    std::string text = std::string(d.D, 2) + "." + std::string(d.D + 2, 2) + "." + std::string(d.D + 4, 2);
    WriteAtAttr(col, row, attr, text);
    static const int Offsets[7] = {0, 1, 3, 4, 6, 7, 7};
    SetCursorPos(col + Offsets[d.Pos], row);
}

std::string CurrentYearDigits() {
    int year = Now().Year % 100;
    return {static_cast<char>('0' + year / 10), static_cast<char>('0' + year % 10)};
}

// The clock stands still while a date is typed; moving the mouse is no key here.
KeyPress ReadDateKey() {
    for (;;) {
        KeyPress key = ReadKeyWithoutIdle();
        if (!key.IsMouseMove()) return key;
    }
}
}  // namespace

KeyPress ReadDateField(int col, int row, uint8_t attr, std::string& ttmmjj, bool upLeaves, DateRule valid) {
    DateDigits d;
    if (ttmmjj == "000000" || ttmmjj.size() != 6) {
        std::string year = CurrentYearDigits();
        std::copy_n("____", 4, d.D);
        d.D[4] = year[0];
        d.D[5] = year[1];
        d.Pos = 0;
    } else {
        std::copy_n(ttmmjj.data(), 6, d.D);
        d.Pos = 6;
    }
    for (;;) {
        ShowDate(col, row, attr, d);
        KeyPress key = ReadDateKey();
        if (key.Cancels() || (key == Key::Up && upLeaves)) return key;
        if (key == Key::Enter || key == Key::Down || key == Key::MouseLeft) {
            // Return keeps the digits shown from the year on (the preset year of a new date, or
            // the rest of a date stepped back into); never an incomplete or impossible date.
            if (d.Pos >= 4 && ValidDate(d, valid)) {
                ttmmjj = d.Text();
                return key;
            }
            Bell();
            continue;
        }
        if (key == Key::Backspace || key == Key::Left) {
            if (d.Pos > 0) --d.Pos;
            else Bell();
            continue;
        }
        if (key == Key::Home) {
            std::copy_n("____", 4, d.D);
            d.Pos = 0;
            continue;
        }
        if (d.Pos >= 6 || !key.IsChar() || !TakeDateKey(d, key.Code, valid)) {
            Bell();
            continue;
        }
        if (d.Pos == 6) {
            ShowDate(col, row, attr, d);
            ttmmjj = d.Text();
            return KeyPress::Of(Key::Enter);
        }
    }
}
