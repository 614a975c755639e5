/*
 * Reads one value at a time from the keyboard into a field on the screen: text, file names,
 * numbers, yes/no, pictures and amounts. The text, number and picture readers draw their prompt if
 * they have one, then hand a copy of the value to the shared PictureEditor, which returns the key
 * that ended it; the caller's value is written only when that key does not cancel. Amounts and
 * yes/no run key loops of their own, with the same ending keys and the same cursor handling.
 * Colours come from one style kept for the whole file, so it has to be set before a field is
 * drawn.
 */
#include "winkit/fields.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "platform/screen.h"
#include "platform/sound.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
// Shared by all readers and looked up at each draw, so a change shows from the next draw on.
FieldStyle Style;

int Len(const std::string& s) { return static_cast<int>(s.size()); }
// Takes an int so that key codes and chars both fit; a cp437 character above 127 may arrive as a
// negative char and is simply no digit.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Cancelling keys end a field too, so a reader has to ask Cancels() on the returned key before it
// stores anything. Without `upDown` the Up and Down keys do not leave the field.
bool Ends(const KeyPress& k, bool upDown) {
    return k.Cancels() || k.Is(Key::Enter) || k.Is(Key::MouseLeft) ||
           (upDown && (k.Is(Key::Up) || k.Is(Key::Down)));
}

// The cursor shows while a field is edited (a block in insert mode) and gets its old shape back.
class FieldCursor {
public:
    FieldCursor() : Start(CursorStartLine()), End(CursorEndLine()) {}
    // Runs on every way out of a reader, so no return path has to restore the shape itself.
    ~FieldCursor() { SetCursorShape(Start, End); }
    void Show(int col, int row, bool insert) {
        if (insert) SetCursorShape(0, 7);
        else if ((Start & 0x20) == 0) SetCursorShape(Start, End);
        else SetCursorShape(5, 7);
        // Behind the last place of a field that ends at the right edge the column would be one too
        // far; the cursor then stays on the last column.
        SetCursorPos(std::min(col, ScreenCols), row);
    }

private:
    uint8_t Start, End;
};

// The common editor of text, number and picture fields: '9' takes a digit, 'X' any character,
// 'F' any character of a file name (not "/"), other picture characters stand as literals the cursor skips. Deleting and inserting shift
// the characters within a run of equal picture characters only. The cursor may stand just
// behind the field once its last place is typed, so Backspace then takes that character.
class PictureEditor {
public:
    PictureEditor(int col, int row, const std::string& picture, std::string& text, bool upDown,
                  bool freshFirst)
        : Col(col), Row(row), Picture(picture), Text(text), UpDown(upDown), FreshFirst(freshFirst) {
        // Brings the text to the picture's length, then puts the literals back over whatever stood
        // there: picture "99.99" with text "12" gives "12.  ". From here on picture and text share
        // their indices.
        Text.resize(Picture.size(), ' ');
        for (size_t i = 0; i < Picture.size(); ++i)
            if (!Editable(static_cast<int>(i))) Text[i] = Picture[i];
        Pos = Next(-1);
    }

    KeyPress Run(FieldCursor& cursor);

private:
    int Size() const { return Len(Picture); }
    char At(int i) const { return Picture[static_cast<size_t>(i)]; }
    bool Editable(int i) const {
        return i >= 0 && i < Size() && (At(i) == '9' || At(i) == 'X' || At(i) == 'F');
    }
    // The next editable place behind i, or Size() when there is none; Next(-1) is the first place.
    // Pos is always an editable place or Size(), never a literal.
    int Next(int i) const {
        for (int j = i + 1; j < Size(); ++j)
            if (Editable(j)) return j;
        return Size();
    }
    int Prev(int i) const {
        for (int j = i - 1; j >= 0; --j)
            if (Editable(j)) return j;
        return -1;
    }
    // The last index of the run of equal picture characters that i belongs to; a literal or
    // another kind of place ends the run.
    int RunEnd(int i) const {
        int j = i;
        while (j + 1 < Size() && At(j + 1) == At(i)) ++j;
        return j;
    }
    // Closes the gap from the right and blanks the run's last place. With picture "99.99" and text
    // "12.34", deleting at 0 gives "2 .34": the digits behind the point do not move.
    void DeleteAt(int i) {
        int end = RunEnd(i);
        for (int j = i; j < end; ++j) Text[static_cast<size_t>(j)] = Text[static_cast<size_t>(j + 1)];
        Text[static_cast<size_t>(end)] = ' ';
    }
    void Type(uint8_t ch);
    // The place behind the last character that is not blank, skipping literals: "12.  " in "99.99"
    // gives 3. An empty field gives its first place.
    int AfterText() const {
        for (int j = Size() - 1; j >= 0; --j)
            if (Editable(j) && Text[static_cast<size_t>(j)] != ' ') return Next(j);
        return Next(-1);
    }
    void Draw() const { WriteAtAttr(Col, Row, Style.FieldAttr, Text); }

    int Col, Row;
    const std::string& Picture;
    // Edited in place with every key, even if the field is cancelled later; that is why the
    // readers pass a copy.
    std::string& Text;
    bool UpDown, FreshFirst;
    int Pos = 0;
    bool Insert = false;
};

// Puts one character at Pos and moves on to the next editable place. A refused character beeps and
// changes neither text nor position; behind the last place everything is refused.
void PictureEditor::Type(uint8_t ch) {
    if (Pos >= Size() || (At(Pos) == '9' && !IsDigit(ch)) || (At(Pos) == 'F' && (ch == '/' || ch == 0))) {
        Bell();
        return;
    }
    if (Insert) {
        // Inserting needs a blank at the end of the run, since the shift would push that character
        // out. "1 " takes a 5 at its first place and becomes "51"; "12" refuses it.
        int end = RunEnd(Pos);
        if (Text[static_cast<size_t>(end)] != ' ') {
            Bell();
            return;
        }
        // From the end backwards, so that each character is copied before its place is
        // overwritten.
        for (int j = end; j > Pos; --j) Text[static_cast<size_t>(j)] = Text[static_cast<size_t>(j - 1)];
    }
    Text[static_cast<size_t>(Pos)] = static_cast<char>(ch);
    Pos = Next(Pos);
}

KeyPress PictureEditor::Run(FieldCursor& cursor) {
    for (bool first = true;; first = false) {
        Draw();
        cursor.Show(Col + Pos, Row, Insert);
        KeyPress k = ReadKey();
        if (Ends(k, UpDown)) return k;
        if (k.IsPrintable()) {
            // Only a printable key that comes first of all replaces the preset. After any other
            // first key, such as an arrow, typing changes the text that is there.
            if (first && FreshFirst)
                for (int j = 0; j < Size(); ++j)
                    if (Editable(j)) Text[static_cast<size_t>(j)] = ' ';
            Type(static_cast<uint8_t>(k.Code));
        } else if (k.Is(Key::Backspace)) {
            // Looks for the place before the cursor across literals: in "99.99" with the cursor at
            // 3 it deletes at 1, not the point.
            int p = Prev(Pos);
            if (p < 0) {
                Bell();
            } else {
                DeleteAt(p);
                Pos = p;
            }
        } else if (k.Is(Key::Del)) {
            // Behind the field there is nothing to delete, and DeleteAt needs a valid index.
            if (Pos < Size()) DeleteAt(Pos);
        } else if (k.Is(Key::Left)) {
            if (Prev(Pos) >= 0) Pos = Prev(Pos);
        } else if (k.Is(Key::Right)) {
            if (Pos < Size()) Pos = Next(Pos);
        } else if (k.Is(Key::Home)) {
            Pos = Next(-1);
        } else if (k.Is(Key::End)) {
            Pos = AfterText();
        } else if (k.Is(Key::Ins)) {
            Insert = !Insert;
        }
    }
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : TrimRight(s.substr(a));
}

// Prompt, then the field; with `framed` a single frame around both.
int DrawPrompt(int col, int row, const std::string& prompt, int width, bool framed) {
    // The frame lies one cell outside prompt and field. At column 10 with a prompt of 6 and a
    // width of 4, the field covers 16 to 19 and the frame runs from 9 to 20. The return value is
    // the field's first column.
    if (framed) DrawFrame(col - 1, row - 1, col + Len(prompt) + width, row + 1, 1, Style.FrameAttr);
    WriteAtAttr(col, row, Style.PromptAttr, prompt);
    return col + Len(prompt);
}

// Shows white on red in the bottom row and waits for a key or button; mouse movement alone does
// not dismiss it. The covered row is put back afterwards.
void ShowRowMessage(const std::string& text) {
    SavedRect row = SaveRect(1, ScreenRows, ScreenCols, ScreenRows);
    ClearRect(1, ScreenRows, ScreenCols, ScreenRows, 0x4F);
    WriteCentered(ScreenRows, 1, ScreenCols, 15, 4, text);
    while (ReadKey().IsMouseMove()) {
    }
    RestoreRect(row);
}

enum class NumberCheck { Ok, Empty, NoNumber, OutOfRange };

// Accepts blanks around the number and one leading sign. `out` is written only for Ok.
NumberCheck CheckNumber(const std::string& field, long min, long max, long& out) {
    std::string t = Trim(field);
    if (t.empty()) return NumberCheck::Empty;
    size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (i == t.size()) return NumberCheck::NoNumber;
    long long v = 0;
    bool huge = false;
    for (size_t j = i; j < t.size(); ++j) {
        if (!IsDigit(t[j])) return NumberCheck::NoNumber;
        // Stops adding digits long before a long long could overflow. The loop still runs on, so a
        // letter further back gives NoNumber rather than OutOfRange.
        if (v > 1000000000000LL) huge = true;
        else v = v * 10 + (t[j] - '0');
    }
    if (t[0] == '-') v = -v;
    // Compared as long long, before the cast to long could lose digits.
    if (huge || v < min || v > max) return NumberCheck::OutOfRange;
    out = static_cast<long>(v);
    return NumberCheck::Ok;
}

// Judges the text after each edit, so half-typed forms such as "", "-" or "12," pass. With 3 and 2
// places "123,45" is valid, while "1234" and "1,234" are not.
bool ValidAmountText(const std::string& t, int intDigits, int decimals) {
    size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
    size_t comma = t.find(',');
    bool hasComma = comma != std::string::npos;
    if (hasComma && (decimals == 0 || t.find(',', comma + 1) != std::string::npos)) return false;
    for (size_t i = start; i < t.size(); ++i)
        if (i != comma && !IsDigit(t[i])) return false;
    size_t intEnd = comma == std::string::npos ? t.size() : comma;
    size_t decCount = comma == std::string::npos ? 0 : t.size() - comma - 1;
    return static_cast<int>(intEnd - start) <= intDigits && static_cast<int>(decCount) <= decimals;
}

double ParseAmountText(std::string t, int decimals) {
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    // Text without a digit counts as 0.
    if (!t.empty() && t != "-" && t != "." && t != "-.") v = std::strtod(t.c_str(), nullptr);
    double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}
}  // namespace

void SetFieldReaderStyle(const FieldStyle& style) { Style = style; }
FieldStyle FieldReaderStyle() { return Style; }
void ResetFieldReaders() { Style = FieldStyle{}; }

void ShowWrongNumber() { ShowRowMessage("Falsche Nummer - weiter beliebige Taste "); }

void ShowRangeError(long min, long max) {
    ShowRowMessage("Fehler: Wert mu\xE1 zwischen " + std::to_string(min) + " und " + std::to_string(max) +
                   " sein - weiter beliebige Taste ");
}

namespace {
KeyPress ReadTextOf(char placeChar, int col, int row, const std::string& prompt, int width, std::string& value,
               bool framed, bool upDown) {
    width = std::max(width, 1);
    int fieldCol = DrawPrompt(col, row, prompt, width, framed);
    std::string picture(static_cast<size_t>(width), placeChar);
    // A value longer than the field is cut here, so accepting it unchanged stores the cut text,
    // without its trailing blanks. Leading blanks stay.
    std::string text = value.substr(0, static_cast<size_t>(width));
    FieldCursor cursor;
    KeyPress k = PictureEditor(fieldCol, row, picture, text, upDown, false).Run(cursor);
    if (!k.Cancels()) value = TrimRight(text);
    return k;
}
}  // namespace

KeyPress ReadTextField(int col, int row, const std::string& prompt, int width, std::string& value, bool framed,
                  bool upDown) {
    return ReadTextOf('X', col, row, prompt, width, value, framed, upDown);
}

KeyPress ReadFileNameField(int col, int row, const std::string& prompt, int width, std::string& value) {
    return ReadTextOf('F', col, row, prompt, width, value, false, false);
}

KeyPress ReadNumberField(int col, int row, const std::string& prompt, int width, long min, long max, long& value,
                    bool framed) {
    width = std::max(width, 1);
    int fieldCol = DrawPrompt(col, row, prompt, width, framed);
    // 'X' instead of '9' lets a sign be typed; wrong characters are found by CheckNumber when the
    // field is left.
    std::string picture(static_cast<size_t>(width), 'X');
    // A preset outside the range (typically 0 before the first entry) is not offered.
    std::string text = value >= min && value <= max ? std::to_string(value) : std::string();
    if (Len(text) > width) text.clear();
    FieldCursor cursor;
    // Stays in the field until the number is valid or the user cancels. After an error the typed
    // text remains, and `first` is false, so the next key corrects it instead of clearing it.
    for (bool first = true;; first = false) {
        KeyPress k = PictureEditor(fieldCol, row, picture, text, false, first).Run(cursor);
        if (k.Cancels()) return k;
        long number = 0;
        switch (CheckNumber(text, min, max, number)) {
        case NumberCheck::Ok: value = number; return k;
        case NumberCheck::Empty: Bell(); break;
        case NumberCheck::NoNumber: ShowWrongNumber(); break;
        case NumberCheck::OutOfRange: ShowRangeError(min, max); break;
        }
    }
}

KeyPress ReadYesNoField(int col, int row, const std::string& prompt, bool& value) {
    int fieldCol = DrawPrompt(col, row, prompt, 1, false);
    FieldCursor cursor;
    auto show = [&](bool yes) { WriteAtAttr(fieldCol, row, Style.FieldAttr, yes ? "J" : "N"); };
    for (;;) {
        show(value);
        cursor.Show(fieldCol, row, false);
        KeyPress k = ReadKey();
        // J or N answers at once and is reported as Enter; Enter itself keeps the answer shown.
        if (k.IsChar() && (k.Code == 'J' || k.Code == 'j' || k.Code == 'N' || k.Code == 'n')) {
            value = k.Code == 'J' || k.Code == 'j';
            show(value);
            return KeyPress::Of(Key::Enter);
        }
        if (Ends(k, false)) return k;
        if (k.IsPrintable()) Bell();
    }
}

KeyPress ReadPictureField(int col, int row, const std::string& picture, std::string& text, bool upDown) {
    std::string edited = text;
    FieldCursor cursor;
    KeyPress k = PictureEditor(col, row, picture, edited, upDown, false).Run(cursor);
    // Unlike a text field, the result keeps its literals and blanks and is exactly as long as the
    // picture.
    if (!k.Cancels()) text = edited;
    return k;
}

// Left-to-right entry: the field shows the value right-aligned until the first key; a digit
// or the decimal separator starts a new number, an editing key edits the shown one. While
// editing, the text stands left-aligned with the cursor in it; at the end the value is shown
// right-aligned again.
KeyPress ReadAmountField(int col, int row, int intDigits, int decimals, double& value, bool upDown) {
    intDigits = std::max(intDigits, 1);
    decimals = std::max(decimals, 0);
    int width = intDigits + (decimals > 0 ? decimals + 1 : 0);
    FieldCursor cursor;
    bool editing = false;
    std::string text;
    int pos = 0;
    // All changes to the text pass through here as a finished candidate, so a refused one leaves
    // text and cursor as they were. Even deleting can be refused: taking the comma out of "12,34"
    // would leave four digits where only three are allowed.
    auto tryText = [&](const std::string& candidate, int newPos) {
        if (!ValidAmountText(candidate, intDigits, decimals)) {
            Bell();
            return;
        }
        text = candidate;
        pos = newPos;
    };
    auto inserted = [&](char ch) { return std::string(text).insert(static_cast<size_t>(pos), 1, ch); };
    auto erased = [&](int at) { return std::string(text).erase(static_cast<size_t>(at), 1); };
    for (;;) {
        if (editing) {
            std::string shown = text;
            shown.resize(static_cast<size_t>(width), ' ');
            WriteAtAttr(col, row, Style.FieldAttr, shown);
            cursor.Show(col + pos, row, false);
        } else {
            WriteAtAttr(col, row, Style.FieldAttr, FormatAmountComma(value, width, decimals));
            cursor.Show(col, row, false);
        }
        KeyPress k = ReadKey();
        if (Ends(k, upDown)) {
            // Without an edit the value stays exactly as it came, not even rounded to the decimals
            // shown.
            if (editing && !k.Cancels()) value = ParseAmountText(text, decimals);
            WriteAtAttr(col, row, Style.FieldAttr, FormatAmountComma(value, width, decimals));
            return k;
        }
        // A "." is a thousands point to German hands, never the decimal mark: "3.150,00" must
        // not become 3,15, so it is refused like any other wrong character.
        bool startsNumber = k.IsChar() && (IsDigit(k.Code) || k.Code == ',');
        bool edits = k.Is(Key::Backspace) || k.Is(Key::Del) || k.Is(Key::Left) || k.Is(Key::Right) ||
                     k.Is(Key::Home) || k.Is(Key::End);
        // The key that starts editing is not used up: it goes on to the branches below. A digit
        // lands in the emptied text, while Backspace on a shown "12,50" starts at its end and
        // gives "12,5".
        if (!editing) {
            if (startsNumber) {
                text.clear();
            } else if (edits) {
                text = Trim(FormatAmountComma(value, width, decimals));
            } else {
                if (k.IsPrintable()) Bell();
                continue;
            }
            editing = true;
            pos = Len(text);
        }
        if (k.IsChar() && IsDigit(k.Code)) {
            tryText(inserted(static_cast<char>(k.Code)), pos + 1);
        } else if (k.IsChar() && k.Code == ',') {
            // There is only one comma, so typing it again just moves the cursor behind the
            // existing one. With no decimals allowed, tryText refuses it.
            size_t comma = text.find(',');
            if (comma != std::string::npos) pos = static_cast<int>(comma) + 1;
            else tryText(inserted(','), pos + 1);
        } else if (k.Is(Key::Backspace)) {
            if (pos == 0) Bell();
            else tryText(erased(pos - 1), pos - 1);
        } else if (k.Is(Key::Del)) {
            if (pos < Len(text)) tryText(erased(pos), pos);
        } else if (k.Is(Key::Left)) {
            pos = std::max(pos - 1, 0);
        } else if (k.Is(Key::Right)) {
            pos = std::min(pos + 1, Len(text));
        } else if (k.Is(Key::Home)) {
            pos = 0;
        } else if (k.Is(Key::End)) {
            pos = Len(text);
        } else if (k.IsPrintable()) {
            Bell();
        }
    }
}

std::string FormatAmountComma(double value, int width, int decimals) {
    decimals = std::clamp(decimals, 0, 10);
    // Halves away from zero, as the lists round; a balance a hair below zero is 0,00, not -0,00.
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // Negative zero compares equal to 0.0, so the assignment drops its sign: -0.001 with two
    // decimals rounds to -0.0 and is shown as 0,00.
    if (rounded == 0.0) rounded = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string text = buf;
    std::replace(text.begin(), text.end(), '.', ',');
    // Pads on the left only: 1234.5 with width 8 and two decimals gives " 1234,50". Text longer
    // than `width` is returned whole.
    if (Len(text) < width) text.insert(0, static_cast<size_t>(width - Len(text)), ' ');
    return text;
}
