/*
 * A pocket calculator in a window that works on the caller's number. Calculator runs a loop over
 * the phases in CalcRun: a result is shown, a key awaited, a number typed, the earlier operator
 * applied, and the new result shown. The accumulator is a reference to the caller's variable, so
 * the result is already there when Esc ends the loop. Overflow and division by zero only set
 * Error; ShowResultStep reports it and clears everything. SaveCursorShape has to be called
 * beforehand if the caller's cursor is to come back.
 */
#include "tools/calculator.h"
#include <charconv>
#include <cmath>
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "ui/window_stack.h"

namespace {
constexpr double Limit = 99999999.0;
// Far below what a Real48 holds: a result beyond it is an overflow that is never stored,
// so no key sequence can end the program with run-time error 205.
constexpr double StorableLimit = 1e30;
constexpr uint8_t Backspace = 8, Return = 13, Esc = 27;
// Room for a sign, eight digits and a point.
constexpr size_t DisplayLength = 10;
const char* const OverflowText = "\x9A" "berlauf !";

uint8_t SavedStartLine = 6, SavedEndLine = 7;

// Rows with a digit behind a hex escape are split into several literals.
const char* const Face[11] = {
    " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    " \xB3             \xB3",
    " \xC3\xC4\xC2\xC4\xC2\xC4\xC2\xC4\xC4\xC4\xC2\xC4\xC2\xC4\xB4",
    (" \xB3" "7\xB3" "8\xB3" "9\xB3   \xB3/\xB3" "C\xB3"),
    " \xC3\xC4\xC5\xC4\xC5\xC4\xB4   \xC3\xC4\xC5\xC4\xB4",
    (" \xB3" "4\xB3" "5\xB3" "6\xB3   \xB3*\xB3V\xB3"),
    " \xC3\xC4\xC5\xC4\xC5\xC4\xB4   \xC3\xC4\xC5\xC4\xB4",
    (" \xB3" "1\xB3" "2\xB3" "3\xB3   \xB3-\xB3%\xB3"),
    " \xC3\xC4\xC5\xC4\xC5\xC4\xB4   \xC3\xC4\xC5\xC4\xB4",
    (" \xB3" "0\xB3.\xB3_\xB3   \xB3+\xB3=\xB3"),
    " \xC0\xC4\xC1\xC4\xC1\xC4\xC1\xC4\xC4\xC4\xC1\xC4\xC1\xC4\xD9",
};

// ShowResult leads to AwaitKey, which goes on to EnterNumber for a number key and otherwise back
// to ShowResult. EnterNumber is followed by ApplyOperator, and that by ShowResult.
enum class Phase { EnterNumber, AwaitKey, ApplyOperator, ShowResult };

struct CalcRun {
    int X, Y;
    Real48& Accumulator;
    Real48 Operand;
    std::string Display;
    // The operator pressed last and shown beside the result; it is carried out only after the next
    // number. In 5 + 3 = the "=" becomes PendingOp while "+" moves to PrevOp, which ApplyStep then
    // uses.
    uint8_t PendingOp = '=';
    uint8_t PrevOp = '=';
    uint8_t CalcKey = ' ';
    // Stays set until ClearAll, so later steps cannot hide a failure.
    bool Error = false;
    Phase Step = Phase::ShowResult;
};

bool IsTerminator(uint8_t k) {
    return k == Return || k == Esc || k == '*' || k == '+' || k == '-' || k == '/' || k == '=';
}
bool IsDigit(uint8_t k) { return k >= '0' && k <= '9'; }
// Keys that open number entry from a shown result. The sign key "_" is not among them, because
// AwaitKeyStep negates the result directly.
bool IsNumberKey(uint8_t k) {
    return k == Backspace || k == '%' || k == '.' || IsDigit(k) || k == 'C' || k == 'V';
}

uint8_t NextKey() {
    uint8_t k = ConsoleReadKey();
    if (k == ',') return '.';              // the decimal key of a German keypad
    return k >= 'a' && k <= 'z' ? static_cast<uint8_t>(k - 'a' + 'A') : k;
}

void ReadAnyKey() {
    // A 0 announces an extended key; its second code is read too, or it would count as the next
    // key press.
    if (ConsoleReadKey() == 0) ConsoleReadKey();
}

Real48 Checked(CalcRun& r, double value) {
    // Written as a negated <= so that NaN, for which any such comparison is false, counts as an
    // overflow too.
    if (!(std::fabs(value) <= StorableLimit)) {
        r.Error = true;
        return Real48{};
    }
    return Real48::FromDouble(value);
}

std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void ShowDisplay(const std::string& text) {
    GotoXY(3, 2);
    SetHighColour();
    ConsoleWrite(text);
    SetLowColour();
}
// The two blanks complete the 13 columns of the display and wipe out the operator ShowResultForm
// puts in the last one.
void ShowTyping(const CalcRun& r) { ShowDisplay(RightAligned(r.Display, 11) + "  "); }
void ShowResultForm(CalcRun& r) {
    std::string text = FormatNumber(r.Accumulator.Value(), r.Error);
    ShowDisplay(RightAligned(text, 11) + " " + static_cast<char>(r.PendingOp));
}

void TwoToneSignal() {
    Sound(800);
    Delay(40);
    Sound(600);
    Delay(40);
    NoSound();
}

void ShowHelp(const CalcRun& r) {
    OpenWindow(r.X, r.Y, r.X + 18, r.Y + 12, DefaultTextAttr, DefaultFrameAttr,
               "\xDA\xBF\xC0\xD9\xC4\xC4\xB3\xB3", "Rechner-Hilfe");
    SetHighColour();
    ConsoleWriteLn();
    ConsoleWriteLn();
    ConsoleWriteLn("V: Wurzel");
    ConsoleWriteLn("_: entspricht \xF1");
    ConsoleWriteLn("C: alles l\x94schen");
    ConsoleWriteLn();
    ConsoleWriteLn("Prozentrechnen:");
    ConsoleWriteLn("200 + 20 % = ");
    ConsoleWriteLn();
    ConsoleWrite("ESC: Ende Rechner");
    ReadAnyKey();
    CloseWindow();
}

// Call only after a key of 0 was read: it fetches the second code, and codes other than F1 are
// dropped.
void ExtendedKey(const CalcRun& r) {
    if (ConsoleReadKey() == Scan::F1) ShowHelp(r);
}

void ClearAll(CalcRun& r) {
    // After an error the "=" in PrevOp makes ApplyStep copy the zero operand, and 0 is shown. When
    // C is pressed during entry, typing goes on and EnterNumberStep sets the step itself.
    r.Step = Phase::ApplyOperator;
    r.Operand = Real48{};
    r.Accumulator = Real48{};
    r.Display = "0";
    r.CalcKey = ' ';
    r.PendingOp = '=';
    r.PrevOp = '=';
    r.Error = false;
}

void AppendDigit(CalcRun& r, uint8_t digit) {
    std::string& d = r.Display;
    const bool negative = !d.empty() && d[0] == '-';
    const bool point = d.find('.') != std::string::npos;
    if (d == "0") d = std::string(1, static_cast<char>(digit));
    else if (d == "-0") d = std::string("-") + static_cast<char>(digit);
    else if (d.size() < 8u + negative + point) d += static_cast<char>(digit);
    else TwoToneSignal();
}

void DeleteLast(CalcRun& r) {
    std::string& d = r.Display;
    if (d.size() <= 1) d = "0";
    else if (d[d.size() - 2] == '.') d.resize(d.size() - 2);
    else d.pop_back();
    if (d == "-") d = "0";
}

void Percent(CalcRun& r, Real48& n) {
    n = Checked(r, ParseDisplay(r.Display));
    // While a number is typed its operator is still in PendingOp. For 200 + 20 % the operand
    // becomes 200 * 20 / 100 = 40, and "=" then gives 240; for 200 * 20 % it becomes 0.2, and the
    // result is 40.
    if (r.PendingOp == '+' || r.PendingOp == '-')
        n = Checked(r, Checked(r, r.Accumulator.Value() * n.Value()).Value() / 100.0);
    else if (r.PendingOp == '*')
        n = Checked(r, n.Value() / 100.0);
    r.Display = FormatNumber(n.Value(), r.Error);
}

void NumberEntry(CalcRun& r, Real48& n) {
    r.Display = FormatNumber(n.Value(), r.Error);
    for (;;) {
        // The key that opened the entry is handled before another is read, so the first digit is
        // not lost.
        const uint8_t k = r.CalcKey;
        if (k == 0) {
            ExtendedKey(r);
        } else if (k == 'V') {
            n = Checked(r, ParseDisplay(r.Display));
            // A negative number is left alone, since its root would be NaN and end in the overflow
            // message.
            if (n.Value() >= 0) n = Checked(r, std::sqrt(n.Value()));
            r.Display = FormatNumber(n.Value(), r.Error);
        } else if (k == '%') {
            Percent(r, n);
        } else if (k == '.') {
            const bool negative = !r.Display.empty() && r.Display[0] == '-';
            // With eight digits there is no room for a decimal, so no point is accepted.
            if (r.Display.find('.') == std::string::npos && r.Display.size() < (negative ? 9u : 8u))
                r.Display += '.';
        } else if (k == '_') {
            if (!r.Display.empty() && r.Display[0] == '-') r.Display.erase(0, 1);
            else r.Display.insert(0, "-");
            // Needed when a formatted result already fills the display: "1234567.89" becomes
            // "-1234567.8".
            if (r.Display.size() > DisplayLength) r.Display.resize(DisplayLength);   // drops the last digit
        } else if (IsDigit(k)) {
            AppendDigit(r, k);
        } else if (k == Backspace) {
            DeleteLast(r);
        } else if (k == 'C') {
            ClearAll(r);
        }
        ShowTyping(r);
        // After an error no key is read; the entry ends and ShowResultStep shows the message.
        if (!r.Error) r.CalcKey = NextKey();
        if (IsTerminator(r.CalcKey) || r.Error) break;
    }
    // The displayed digits are what counts: the root of 2 goes on as 1.41421356.
    n = Checked(r, ParseDisplay(r.Display));
}

void EnterNumberStep(CalcRun& r) {
    NumberEntry(r, r.Operand);
    // Esc ends the main loop before ApplyStep can run, so the typed number itself is handed to the
    // caller and a waiting operator is dropped.
    if (r.CalcKey == Esc) r.Accumulator = r.Operand;
    r.PrevOp = r.PendingOp;
    r.PendingOp = r.CalcKey == Return ? '=' : r.CalcKey;
    r.Step = Phase::ApplyOperator;
}

void AwaitKeyStep(CalcRun& r) {
    const uint8_t k = r.CalcKey = NextKey();
    if (k == Esc) {
        // What is carried into a booking is the number on display, not its unseen digits.
        bool error = r.Error;
        r.Accumulator = Checked(r, ParseDisplay(FormatNumber(r.Accumulator.Value(), error)));
    }
    if (IsTerminator(k)) {
        // An operator while a result is shown only replaces the pending one.
        r.PrevOp = r.PendingOp;
        r.PendingOp = k == Return ? '=' : k;
    } else if (k == '_') {
        r.Accumulator = -r.Accumulator;
    } else if (k == 0) {
        ExtendedKey(r);
    } else if (IsDigit(k) || k == '.') {
        // Starts the entry from "0", which the first digit replaces.
        r.Operand = Real48{};
    } else {
        r.Operand = r.Accumulator;         // "V", "%", Backspace and "C" work on the result
    }
    r.Step = IsNumberKey(k) ? Phase::EnterNumber : Phase::ShowResult;
}

void ApplyStep(CalcRun& r) {
    const double a = r.Accumulator.Value(), b = r.Operand.Value();
    // PendingOp already holds the key that ended the number, so the operator to carry out is the
    // one before it.
    switch (r.PrevOp) {
    case '=': r.Accumulator = r.Operand; break;
    case '+': r.Accumulator = Checked(r, a + b); break;
    case '-': r.Accumulator = Checked(r, a - b); break;
    case '*': r.Accumulator = Checked(r, a * b); break;
    case '/':
        if (r.Operand.IsZero()) r.Error = true;
        else r.Accumulator = Checked(r, a / b);
        break;
    default: break;
    }
    r.Step = Phase::ShowResult;
}

void ShowResultStep(CalcRun& r) {
    // Must come before the test below, because formatting a value beyond Limit is what sets Error.
    ShowResultForm(r);
    if (r.Error) {
        ReadAnyKey();
        ClearAll(r);
    } else {
        r.Step = Phase::AwaitKey;
    }
}

void DrawFace() {
    SetTextAttr(0x4F);
    for (int row = 0; row < 10; ++row) ConsoleWriteLn(Face[row]);
    ConsoleWrite(Face[10]);                // no line end: the window must not scroll
    GotoXY(3, 2);
    ConsoleWrite("             ");
}
}  // namespace

// Call before HideCursor, or the hidden shape would be saved and restored.
void SaveCursorShape() {
    SavedStartLine = CursorStartLine();
    SavedEndLine = CursorEndLine();
}
void HideCursor() { SetCursorShape(0x20, 0); }
void RestoreCursor() { SetCursorShape(SavedStartLine, SavedEndLine); }

std::string FormatNumber(double value, bool& error) {
    if (value > Limit || value < -Limit) error = true;
    if (error) return OverflowText;
    // Rounded to as many decimals as fit, so 5816.47 - 2186.36 shows 3630.11, not 3630.10999.
    std::string text;
    // Tries fewer decimals until the text fits: 1234.5678 fits with five as "1234.56780", and the
    // closing zero is then removed.
    for (int decimals = 9; decimals >= 0; --decimals) {
        text = FormatFixed(value, 0, decimals);
        if (text.size() <= DisplayLength) break;
    }
    // Zeros may go only behind a point; "-10000000" has none and would shrink to "-1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

double ParseDisplay(const std::string& display) {
    std::string_view s = display;
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    // Only what the display can hold counts as a number: a sign, digits and one point.
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    size_t digits = 0, points = 0;
    for (size_t j = i; j < s.size(); ++j) {
        if (s[j] >= '0' && s[j] <= '9') ++digits;
        else if (s[j] == '.' && j > i) ++points;
        else return 0.0;
    }
    // Text without a digit, such as a lone sign, gives 0 instead of reaching from_chars.
    if (digits == 0 || points > 1 || s.back() == '.') return 0.0;
    double value = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return 0.0;
    return value;
}

void Calculator(int x, int y, Real48& accumulator) {
    OpenWindow(x, y, x + 16, y + 10, 0x07, 0, "        ", "");
    HideCursor();
    DrawFace();
    // Operand starts as the caller's value as well, and the first phase shows that value before a
    // key is read.
    CalcRun r{x, y, accumulator, accumulator, "", '=', '=', ' ', false, Phase::ShowResult};
    do {
        switch (r.Step) {
        case Phase::EnterNumber: EnterNumberStep(r); break;
        case Phase::AwaitKey: AwaitKeyStep(r); break;
        case Phase::ApplyOperator: ApplyStep(r); break;
        case Phase::ShowResult: ShowResultStep(r); break;
        }
    } while (r.CalcKey != Esc);
    RestoreCursor();
    CloseWindow();
}
