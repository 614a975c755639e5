/*
 * Checks the pocket calculator: number formatting and parsing by direct calls, everything else by
 * running it in a Scenario at column 25, row 10 and comparing screen cells after typed keys.
 * Result and Typing build the 13 characters expected in the display field. The accumulator is
 * passed by reference to the worker, so a test reads it only after the routine has ended. Two
 * tests fill the screen with a pattern first to see that the covered cells come back.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "support/scenario.h"
#include "tools/calculator.h"
#include "ui/window_stack.h"

namespace {
// The literal is split because a \x escape takes all hex digits that follow, and b and e are hex
// digits. The message is ten characters long.
const std::string Overflow = "\x9A" "berlauf !";

// Right-aligned in 11 columns, then a blank and the operator: 240 with = is eight blanks, 240, a
// blank and =. A text longer than 11 would make the unsigned subtraction wrap.
std::string Result(const std::string& text, char op) {
    return std::string(11 - text.size(), ' ') + text + " " + op;
}
// A blank operator column marks a number still being typed, which the cases use to tell it from a
// result.
std::string Typing(const std::string& text) { return std::string(11 - text.size(), ' ') + text + "  "; }

// The display field: window row 2, columns 3-15 of a calculator at (25, 10).
std::string Display(const Scenario& s) { return s.Text(27, 11, 13); }

void StartAt2510(Scenario& s, Real48& acc) {
    s.Run([&acc] {
        ResetConsole();
        ResetTerminationActions();
        InitWindowStack();
        SaveCursorShape();
        Calculator(25, 10, acc);
    });
}
}  // namespace

TEST(Calculator, FormatNumberRoundsToTenCharactersAndFlagsTheRange) {
    struct Case { double value; bool errorBefore; const char* text; bool errorAfter; };
    const Case cases[] = {
        {240.0, false, "240", false},
        {1.0 / 3.0, false, "0.33333333", false},
        {2.0 / 3.0, false, "0.66666667", false},
        {5816.47 - 2186.36, false, "3630.11", false},
        {100 - 99.99, false, "0.01", false},
        {-(5816.47 - 2186.36), false, "-3630.11", false},
        {9999999.996, false, "10000000", false},     // the carry makes the whole part longer
        {-1e-10, false, "0", false},
        {-9.0, false, "-9", false},
        {0.0, false, "0", false},
        {12.5, false, "12.5", false},
        {0.1 + 0.2, false, "0.3", false},
        {1234567.891, false, "1234567.89", false},
        {1e-10, false, "0", false},
        {99999999.0, false, "99999999", false},
        {-99999999.0, false, "-99999999", false},
        {99999999.5, false, "\x9A" "berlauf !", true},
        {-100000000.0, false, "\x9A" "berlauf !", true},
        {1e40, false, "\x9A" "berlauf !", true},
        {5.0, true, "\x9A" "berlauf !", true},       // never cleared here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" from ") + std::to_string(c.value));
        bool error = c.errorBefore;
        EXPECT_EQ(FormatNumber(c.value, error), c.text);
        EXPECT_EQ(error, c.errorAfter);
    }
}

// Covers what the display can hold besides a finished number: a trailing point still counts, while
// a lone minus, an empty text and the overflow message read as 0. 1e5 is refused although strtod
// would accept it. The values have exact binary forms, so EXPECT_EQ fits.
TEST(Calculator, ParseDisplayTakesOnlyNumbers) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"12.", 12.0},  {"-0.5", -0.5}, {"-12.5", -12.5}, {"12345678", 12345678.0}, {"0", 0.0},
        {"-", 0.0},     {"", 0.0},      {"1.2.3", 0.0},   {"1e5", 0.0},             {"\x9A" "berlauf !", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDisplay(c.text), c.value);
    }
}

TEST(Calculator, KeySequences) {
    struct Case {
        const char* name;
        std::string keys;
        std::string shown;
        double after;                      // the accumulator once the calculator is left
        // A single Esc usually leaves the calculator; after an overflow it would only clear the
        // message, so two are needed. In the case with a trailing x, that key clears it and one is
        // enough.
        int escapes = 1;                   // after an overflow the first key is consumed
        // Last in the struct, so a case that sets it must also write out escapes, as in 7, 1, 7.
        double start = 0;
    };
    // Percent depends on the pending operator: after + or - it takes that share of the accumulator
    // (200 + 40 = 240), after * it divides by 100 (200 * 0.2 = 40), after / it is ignored (200 /
    // 20 = 10). The root of 2 fills the display with 1.41421356, so a minus costs the last digit,
    // and the accumulator then gets the shortened -1.4142135.
    const Case cases[] = {
        {"opens at 0 with =", "", Result("0", '='), 0},
        {"shows the caller's accumulator", "", Result("7", '='), 7, 1, 7},
        {"works on the caller's accumulator", "+1=", Result("8", '='), 8, 1, 7},
        {"percent of the sum", "200+20%=", Result("240", '='), 240},
        {"percent off", "200-20%=", Result("160", '='), 160},
        {"percent as a factor", "200*20%=", Result("40", '='), 40},
        {"percent ignored with /", "200/20%=", Result("10", '='), 10},
        {"percent with nothing pending", "50%", Typing("50"), 50},
        {"square root", "9V", Typing("3"), 3},
        {"no root of a negative", "9_V", Typing("-9"), -9},
        {"root of a shown result", "16=V", Typing("4"), 4},
        {"_ on a result negates the accumulator", "5=_", Result("-5", '='), -5},
        {"_ on 0 then a digit", "0_5", Typing("-5"), -5},
        {"_ on a full display drops its last digit", "2V_", Typing("-1.4142135"), -1.4142135},
        {"one third in ten characters", "1/3=", Result("0.33333333", '='), 0.33333333},
        {"two thirds rounded", "2/3=", Result("0.66666667", '='), 0.66666667},
        {"a difference of amounts keeps its cents", "5816.47-2186.36=", Result("3630.11", '='), 3630.11},
        {"comma is the decimal point", "19,99*12=", Result("239.88", '='), 239.88},
        {"comma while typing", "0,1+0,2=", Result("0.3", '='), 0.3},
        {"a tenth and two tenths", "0.1+0.2=", Result("0.3", '='), 0.3},
        {"a cent left", "100-99.99=", Result("0.01", '='), 0.01},
        {"sum beyond the range", "99999999+1=", Result(Overflow, '='), 0, 2},
        {"the next key clears", "99999999+1=x", Result("0", '='), 0},
        {"difference beyond the range", "99999999_-1=", Result(Overflow, '='), 0, 2},
        {"product of two eight-digit numbers", "99999999*99999999=", Result(Overflow, '='), 0, 2},
        {"division by zero", "5/0=", Result(Overflow, '='), 0, 2},
        {"percent beyond the range", "99999999+200%", Result(Overflow, '%'), 0, 2},
        {"Esc takes the typed number", "200+123", Typing("123"), 123},
        {"Esc after = keeps the result", "200+123=", Result("323", '='), 323},
        {"Return is =", "2+3\r", Result("5", '='), 5},
        {"the pending operator is shown", "2*3+", Result("6", '+'), 6},
        {"an operator replaces the pending one", "5+*3=", Result("15", '='), 15},
        {"Backspace drops the point with the digit", "12.5\b", Typing("12"), 12},
        {"Backspace of a lone digit after _", "5_\b", Typing("0"), 0},
        {"Backspace on a shown result", "240=\b", Typing("24"), 24},
        {"a ninth digit is refused", "123456789", Typing("12345678"), 12345678},
        {"a point that does not fit", "12345678.", Typing("12345678"), 12345678},
        {"a second point", "1.2.3", Typing("1.23"), 1.23},
        {"colon while typing", "7:8", Typing("78"), 78},
        {"colon on a result", "5=:", Result("5", '='), 5},
        {"lower-case v", "9v", Typing("3"), 3},
        {"lower-case c clears all", "5+3c2=", Result("2", '='), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        Real48 acc = Real48::FromDouble(c.start);
        StartAt2510(s, acc);
        s.Type(c.keys);
        s.WaitIdle();
        EXPECT_EQ(Display(s), c.shown) << s.Dump();
        s.Press(K::Esc, c.escapes);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_NEAR(acc.Value(), c.after, 1e-9);
    }
}

TEST(Calculator, DrawsItsFaceHidesTheCursorAndRestoresBoth) {
    Scenario s;
    Real48 acc;
    s.Run([&acc] {
        ResetConsole();
        // A row of 80 moves the 26-letter cycle on by two, so a row put back in the wrong place
        // would show.
        for (int i = 0; i < ScreenCellCount; ++i) ScreenCells()[i] = Cell{static_cast<uint8_t>('a' + i % 26), 0x30};
        SetCursorShape(5, 7);
        ResetTerminationActions();
        InitWindowStack();
        SaveCursorShape();
        Calculator(25, 10, acc);
    });
    s.WaitIdle();
    const char* face[11] = {
        " ┌─────────────┐", " │             │", " ├─┬─┬─┬───┬─┬─┤", " │7│8│9│   │/│C│",
        " ├─┼─┼─┤   ├─┼─┤", " │4│5│6│   │*│V│", " ├─┼─┼─┤   ├─┼─┤", " │1│2│3│   │-│%│",
        " ├─┼─┼─┤   ├─┼─┤", " │0│.│_│   │+│=│", " └─┴─┴─┴───┴─┴─┘",
    };
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row + 1);
        std::string expected = Cp(face[row]);
        // After Cp each character is one byte, so offset 2 and length 13 are columns 27 to 39, the
        // display field.
        if (row == 1) expected.replace(2, 13, Result("0", '='));
        EXPECT_EQ(s.Text(25, 10 + row, 16), expected);
        EXPECT_EQ(s.Attr(25, 10 + row), 0x4F);
        EXPECT_EQ(s.Attr(40, 10 + row), 0x4F);
        EXPECT_EQ(s.Text(41, 10 + row, 1), " ");
        EXPECT_EQ(s.Attr(41, 10 + row), 0x07);
    }
    EXPECT_EQ(s.Attr(27, 11), 0x0F);           // digits white on black
    EXPECT_EQ(s.Attr(39, 11), 0x0F);
    // Index 14 * 80 + 23 = 1143, and 1143 % 26 = 25: a z.
    EXPECT_EQ(s.Char(24, 15), 'a' + (14 * 80 + 23) % 26);   // the screen beside it is untouched
    EXPECT_FALSE(s.CursorVisible());

    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    for (int row = 10; row <= 20; ++row) {
        SCOPED_TRACE(row);
        for (int col = 25; col <= 41; ++col) {
            int i = (row - 1) * 80 + col - 1;
            EXPECT_EQ(s.Char(col, row), 'a' + i % 26);
            EXPECT_EQ(s.Attr(col, row), 0x30);
        }
    }
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(CursorStartLine(), 5);
    EXPECT_EQ(CursorEndLine(), 7);
}

// The help covers 19 columns and 13 rows, more than the calculator, so the checks after it closes
// also look at the three columns right of the calculator. The key that closes it is used up.
TEST(Calculator, HelpOnF1AndOtherExtendedKeysDoNothing) {
    Scenario s;
    Real48 acc;
    StartAt2510(s, acc);
    s.Type("12");
    s.Press(K::F1);
    s.WaitIdle();
    EXPECT_EQ(s.Text(25, 10, 19), Cp("┌──Rechner-Hilfe──┐"));
    const char* lines[11] = {"", "", "V: Wurzel", "_: entspricht ±", "C: alles löschen", "",
                             "Prozentrechnen:", "200 + 20 % = ", "", "ESC: Ende Rechner", ""};
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row + 1);
        // Padded after the conversion: ± and ö take two bytes in UTF-8 but one column on the
        // screen.
        std::string text = Cp(lines[row]);
        EXPECT_EQ(s.Text(26, 11 + row, 17), text + std::string(17 - text.size(), ' '));
    }
    EXPECT_EQ(s.Attr(26, 13), 0x0F);
    EXPECT_EQ(s.Attr(25, 10), 0x0F);
    EXPECT_EQ(s.Text(25, 22, 19), Cp("└─────────────────┘"));

    s.Type("9");                               // closes the help; not typed
    s.WaitIdle();
    EXPECT_EQ(Display(s), Typing("12"));
    EXPECT_EQ(s.Text(25, 20, 19), Cp(" └─┴─┴─┴───┴─┴─┘") + "   ");
    s.Type("3=");
    s.Press(K::F2);                            // no second calculator
    s.Press(K::Left);
    s.WaitIdle();
    EXPECT_EQ(Display(s), Result("123", '='));
    EXPECT_EQ(s.Text(25, 10, 19), Cp(" ┌─────────────┐") + "   ");

    s.Press(K::F1);                            // also while a result is shown
    s.WaitIdle();
    EXPECT_EQ(s.Text(26, 13, 9), "V: Wurzel");
    // Only the closing key is lost: Down ends the help, + and 1 still count, and 123 becomes 124.
    s.Press(K::Down);
    s.Type("+1=");
    s.WaitIdle();
    EXPECT_EQ(Display(s), Result("124", '='));
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(acc.Value(), 124.0);
}

TEST(Calculator, NinthDigitSoundsTheTwoToneSignal) {
    Scenario s;
    Real48 acc;
    StartAt2510(s, acc);
    s.Type("12345678.");                       // a point that does not fit is silent
    s.WaitIdle();
    EXPECT_TRUE(s.Tones().empty());
    s.Type("9");
    s.WaitIdle();
    EXPECT_EQ(s.Tones(), (std::vector<int>{800, 600}));
    EXPECT_EQ(s.Pauses(), (std::vector<int>{40, 40}));
    EXPECT_EQ(Display(s), Typing("12345678"));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_TRUE(s.Ended());
}

// Unlike Calculator, StartCalculator drops the caller's 55 and opens at 0, and a cursor that was
// off on entry stays off afterwards.
TEST(Calculator, StartSequenceZeroesTheResultAndLeavesTheScreenAndCursorAsFound) {
    Scenario s;
    Real48 result = Real48::FromDouble(55);
    std::vector<Cell> before;
    s.Run([&] {
        ResetConsole();
        for (int i = 0; i < ScreenCellCount; ++i) ScreenCells()[i] = Cell{static_cast<uint8_t>('a' + i % 26), 0x30};
        // Copied on the worker before anything opens; the test thread reads it once the routine
        // has ended.
        before.assign(ScreenCells(), ScreenCells() + ScreenCellCount);
        ResetTerminationActions();
        InitWindowStack();
        SetCursorShape(6, 7);              // the visible shape kept at start-up
        SaveCursorShape();
        SetCursorShape(0x32, 0x32);        // callers switch the cursor off first
        StartCalculator(result);
    });
    s.WaitIdle();
    EXPECT_EQ(Display(s), Result("0", '='));
    // The shadow lies one row down and to the right: column 42 from row 11, and row 21 below the
    // pad, whose last row is 20. Column 43 keeps the pattern.
    EXPECT_EQ(s.Attr(42, 11), 0x08);           // the toolkit window's shadow beside the key pad
    EXPECT_EQ(s.Attr(42, 21), 0x08);
    EXPECT_EQ(s.Attr(27, 21), 0x08);
    EXPECT_EQ(s.Attr(43, 11), 0x30);
    s.Type("12");
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(result.Value(), 12.0);
    EXPECT_FALSE(s.CursorVisible());
    for (int i = 0; i < ScreenCellCount; ++i) {
        ASSERT_EQ(ScreenCells()[i].Char, before[static_cast<size_t>(i)].Char) << i;
        ASSERT_EQ(ScreenCells()[i].Attr, before[static_cast<size_t>(i)].Attr) << i;
    }
}
