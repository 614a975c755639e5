/*
 * Runs two single-line editors at the cursor and draws straight into the screen cells. Each works
 * as a loop: read a key, leave if it is an end key, otherwise change a string, draw it again and
 * place the cursor. The text editor keeps a cursor position within the string, while the amount
 * editor changes the string at its end and turns it into a number when the field is left. The beep
 * switch and the set of end keys are shared by both and put to their start values by
 * ResetFieldEditors.
 */
#include "account/field_editors.h"
#include <charconv>
#include <string>
#include "platform/console.h"
#include "platform/screen.h"
#include "ui/editor_key.h"
#include "ui/wordstar_keys.h"

using namespace WordStar;

namespace {
bool BeepOn = true;
std::string EndKeys = "\r\x1B";

bool EndsField(uint8_t key) { return key != ExtendedPrefix && EndKeys.find(static_cast<char>(key)) != std::string::npos; }

void Refuse() {
    if (BeepOn) FieldBeep();
}

// Written into the cells of the console region, not through the console, so a stored text
// with control bytes draws as it is and a full field never wraps or scrolls the window.
void Draw(int x, int y, std::string_view text) {
    // x and y count from 1 within the window: x = 1 in a region starting at column 10 is column
    // 10. What falls outside the region is clipped. The console cursor does not move here, so
    // callers place it themselves.
    ConsoleRegion r = GetConsoleRegion();
    int row = r.Y1 + y - 1;
    if (row < r.Y1 || row > r.Y2) return;
    uint8_t attr = GetTextAttr();
    for (size_t i = 0; i < text.size(); ++i) {
        int col = r.X1 + x - 1 + static_cast<int>(i);
        if (col < r.X1) continue;
        if (col > r.X2) break;
        CellAt(col, row) = Cell{static_cast<uint8_t>(text[i]), attr};
    }
}

int Length(const std::string& s) { return static_cast<int>(s.size()); }

struct TextField {
    int X0, Y, Width;
    void Show(const std::string& text) const {
        // The text must not be longer than Width, or the negative difference would become a huge
        // count of underscores. Both callers cut the text to the width first, and the editor
        // refuses a character when the field is full.
        Draw(X0, Y, text + std::string(static_cast<size_t>(Width - Length(text)), '_'));
    }
};

// Skips separators to the left, then the word before them: in "ab cd" position 5 goes to 3, and 3
// goes to 0.
int WordStartLeft(const std::string& text, int pos) {
    while (pos > 0 && !IsFieldWordChar(static_cast<uint8_t>(text[pos - 1]))) --pos;
    while (pos > 0 && IsFieldWordChar(static_cast<uint8_t>(text[pos - 1]))) --pos;
    return pos;
}

// Leaves the current word, then the separators behind it: in "ab cd" position 0 goes to 3, and 3
// goes to the end, 5.
int NextWordStart(const std::string& text, int pos) {
    int len = Length(text);
    while (pos < len && IsFieldWordChar(static_cast<uint8_t>(text[pos]))) ++pos;
    while (pos < len && !IsFieldWordChar(static_cast<uint8_t>(text[pos]))) ++pos;
    return pos;
}

// Keeps x0 + width within 80, so the cursor behind a full field stands at column 80 at most. A
// field of 20 starting at column 70 shrinks to 10.
int FitWidth(int x0, int width) {
    if (x0 + width > 80) width = 80 - x0;
    return width < 0 ? 0 : width;
}

// The amount as the field starts: fixed point, blanks in front removed, "0" when it is no
// number (a huge value written in exponent form).
std::string StartingText(Real48 amount, int width, int decimals) {
    std::string text = FormatFixed(amount, width, decimals);
    size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    double ignored = 0;
    return ReadsAsNumber(text, ignored) ? text : "0";
}

// A text that is no number, such as "-" alone, counts as zero.
Real48 TextValue(const std::string& text) {
    double value = 0;
    return ReadsAsNumber(text, value) ? Real48::FromDouble(value) : Real48();
}

// Right-aligned in width columns; a shorter text than the one drawn before blanks the rest.
struct AmountField {
    int X0, Y, Width;
    // Columns covered by the last drawing, needed to blank what a shorter text leaves behind.
    int Drawn = 0;
    void Show(const std::string& text) {
        int len = Length(text);
        // A text longer than Width is not cut but runs on to the right. With Width 5, "0" drawn
        // after an 8-character text becomes five cells plus three blanks.
        std::string cells = std::string(static_cast<size_t>(len < Width ? Width - len : 0), ' ') + text;
        int shown = Length(cells);
        if (Drawn > shown) cells += std::string(static_cast<size_t>(Drawn - shown), ' ');
        Draw(X0, Y, cells);
        Drawn = shown;
        GotoXY(X0 + shown, Y);
    }
};
}  // namespace

void ResetFieldEditors() {
    BeepOn = true;
    EndKeys = "\r\x1B";
}

void FieldBeep() { ConsoleWriteChar(7); }

bool IsFieldWordChar(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           (ch >= 128 && ch <= 154) || ch == 225;
}

// value is written on success alone, so a caller's number survives a text that is refused. Signs
// other than one leading "-", a second point, blanks and exponents are all refused.
bool ReadsAsNumber(std::string_view text, double& value) {
    std::string_view body = text;
    bool negative = !body.empty() && body.front() == '-';
    if (negative) body.remove_prefix(1);
    bool digit = false, dot = false;
    for (char c : body) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !dot) dot = true;
        else return false;
    }
    if (!digit && !dot) return false;
    double v = 0;
    // Skipped for "." and "-.", which hold nothing from_chars could read; v then stays 0.
    if (digit) std::from_chars(body.data(), body.data() + body.size(), v);
    if (negative) v = -v;
    value = v == 0 ? 0.0 : v;              // no negative zero
    return true;
}

void ShowTextField(const std::string& text, int width) {
    int x0 = WhereX(), y = WhereY();
    width = FitWidth(x0, width);
    std::string shown = text.substr(0, static_cast<size_t>(width));
    TextField{x0, y, width}.Show(shown);
    GotoXY(x0 + Length(shown), y);
}

// Edits text in place, so the changes are in it whichever key ended the field. A caller that wants
// Esc to discard them has to keep its own copy.
KeyPress EditTextField(std::string& text, int width) {
    int x0 = WhereX(), y = WhereY();
    width = FitWidth(x0, width);
    if (Length(text) > width) text.resize(static_cast<size_t>(width));
    const TextField field{x0, y, width};
    // Taken after the cut to the width, so ^R brings back the shortened text, not the one passed
    // in.
    const std::string start = text;
    field.Show(text);
    int pos = Length(text);
    GotoXY(x0 + pos, y);
    // A character typed as the very first key replaces the whole text; after any other key it is
    // inserted. An ignored key counts too: the 0 ahead of F1's ";" uses this up, and the ";" is
    // then inserted.
    bool firstKey = true;
    for (;;) {
        // An extended key without a control code comes as 0, which is ignored, and then its
        // scan code as a key of its own: F1 types ";", Alt+P (19h) empties the field.
        uint8_t key = ReadEditorKey();
        if (EndsField(key)) return KeyPress::Of(key);
        int len = Length(text);
        switch (key) {
        case CtrlS:                        // Left
            if (pos > 0) --pos;
            else Refuse();
            break;
        case CtrlD:                        // Right
            if (pos < len) ++pos;
            else Refuse();
            break;
        case CtrlA: pos = WordStartLeft(text, pos); break;     // Ctrl+Left
        case CtrlF: pos = NextWordStart(text, pos); break;     // Ctrl+Right
        case CtrlQ: {                      // Home and End arrive as ^Q S / ^Q D
            // The second key is consumed whatever it is; Enter or Esc after ^Q does not end the
            // field.
            uint8_t second = ReadEditorKey();
            if (second == CtrlS || second == 'S' || second == 's') pos = 0;
            else if (second == CtrlD || second == 'D' || second == 'd') pos = len;
            break;
        }
        case Backspace:
            if (pos > 0) {
                text.erase(static_cast<size_t>(--pos), 1);
                field.Show(text);
            } else {
                Refuse();
            }
            break;
        case CtrlG:                        // Del
            if (pos < len) {
                text.erase(static_cast<size_t>(pos), 1);
                field.Show(text);
            } else {
                Refuse();
            }
            break;
        case CtrlT:                        // to the start of the next word
            // At the end of the text this erases nothing and does not beep.
            text.erase(static_cast<size_t>(pos), static_cast<size_t>(NextWordStart(text, pos) - pos));
            field.Show(text);
            break;
        case CtrlY:
            text.clear();
            pos = 0;
            field.Show(text);
            break;
        case CtrlR:                        // PgUp: the value the field started with
            text = start;
            pos = Length(text);
            field.Show(text);
            break;
        default:
            if (key != CtrlU && key < 32) break;   // ^U (§ in cp437) is typed as it is
            if (len >= width) {
                Refuse();
                break;
            }
            if (firstKey) {
                text.clear();
                pos = 0;
            }
            text.insert(static_cast<size_t>(pos++), 1, static_cast<char>(key));
            field.Show(text);
            break;
        }
        firstKey = false;
        GotoXY(x0 + pos, y);
    }
}

void ShowAmountField(Real48& amount, int width, int decimals) {
    AmountField field{WhereX(), WhereY(), width};
    std::string text = StartingText(amount, width, decimals);
    field.Show(text);
    // Reading the drawn text back makes the amount equal to what the screen shows.
    amount = TextValue(text);
}

// Works on a string and stores the amount once, when an end key comes, Esc included. There is no
// cursor movement: keys add or remove at the end of the text. The number of decimals shapes the
// starting text but does not limit typing; the width does.
KeyPress EditAmountField(Real48& amount, int width, int decimals) {
    AmountField field{WhereX(), WhereY(), width};
    const std::string start = StartingText(amount, width, decimals);
    std::string text = start;
    field.Show(text);
    bool firstKey = true;
    for (;;) {
        uint8_t key = ReadEditorKey();
        if (EndsField(key)) {
            amount = TextValue(text);
            return KeyPress::Of(key);
        }
        if (key == ',') key = '.';         // German hands type the decimal mark as a comma
        bool digit = key >= '0' && key <= '9';
        bool typed = digit || key == '-' || key == '.';
        if (!typed && key != Backspace && key != CtrlR && key != CtrlY) continue;
        // Only a digit, "-" or "." clears firstKey. After Backspace, ^R or ^Y the next typed key
        // therefore still starts a new amount: "12.50", Backspace, "3" gives "3".
        if (firstKey && typed) {
            text = "0";
            firstKey = false;
        }
        int len = Length(text);
        bool hasDot = text.find('.') != std::string::npos;
        double ignored = 0;
        if (digit) {
            if (len < width) {
                // A lone "0" is replaced, so no leading zeros build up: "0" and 5 give "5", then 0
                // gives "50". A digit in a full field is dropped without a beep.
                if (text == "0") text = std::string(1, static_cast<char>(key));
                else if (ReadsAsNumber(text + static_cast<char>(key), ignored)) text += static_cast<char>(key);
                else Refuse();
            }
        } else if (key == '-') {
            // The sign can only be typed while the text is "0", so it always stands in front.
            if (text == "0") text = "-";
            else Refuse();
        } else if (key == '.') {
            if (!hasDot) {
                if (len < width) text += '.';
                else Refuse();
            }
        } else if (key == Backspace) {
            // The text never becomes empty: "-5" goes to "-", then to "0".
            if (len <= 1) text = "0";
            else text.pop_back();
        } else if (key == CtrlY) {
            text = "0";
        } else {                           // ^R, PgUp
            text = start;
        }
        field.Show(text);
    }
}
