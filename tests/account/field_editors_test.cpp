/*
 * Drives the text and amount field editors with scripted keys in a simulated console and checks
 * the stored value, the bell count and the cells on screen. Most tests go through RunField, which
 * prepares the console, starts one editor, feeds the keys and requires the routine to have
 * returned. The case tables pin down how the first key, a full field and control codes behave. The
 * remaining tests cover the display-only routines, number parsing and the beep.
 */
#include <gtest/gtest.h>
#include <optional>
#include "account/field_editors.h"
#include "platform/console.h"
#include "support/scenario.h"
#include "ui/editor_key.h"

namespace {
// One step of a key script: if Key is set it is pressed and Text is ignored, otherwise Text is
// typed.
struct Input {
    std::string Text;                      // typed as it stands (control codes too)
    std::optional<K> Key;
};
Input T(std::string text) { return {std::move(text), {}}; }
Input P(K key) { return {{}, key}; }

void Feed(Scenario& s, const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
        if (in.Key) s.Press(*in.Key);
        else s.Type(in.Text);
    }
}

constexpr int FieldCol = 10, FieldRow = 5;

// Runs one field editor at (10, 5) of the whole screen until its routine returns.
void RunField(Scenario& s, std::function<void()> edit, const std::vector<Input>& inputs) {
    // The setup runs inside the scenario, directly before the editor, so each case starts with
    // fresh editor state, a known colour and the cursor on the field.
    s.Run([edit = std::move(edit)] {
        InitEditorKey();
        ResetFieldEditors();
        ResetConsole();
        SetTextAttr(0x1F);
        GotoXY(FieldCol, FieldRow);
        edit();
    });
    Feed(s, inputs);
    s.WaitIdle();
    // A script must end the editor itself, for instance with Enter. A failed ASSERT leaves only
    // this helper, so the caller's expectations still run.
    ASSERT_TRUE(s.Ended()) << s.Dump();
}
}  // namespace

TEST(EditTextField, KeysOfTheTable) {
    struct Case {
        const char* name;
        std::string start;
        int width;
        std::vector<Input> keys;
        std::string text;
        int bells;
        std::string shown;                 // the field's cells afterwards
    };
    // The cursor starts behind the text, and the first key decides whether the old text survives:
    // x alone turns "abc" into "x", but after Left it gives "abxc". Even an ignored key counts as
    // the first, as with Ctrl+Q q. "\x11" "d" is split because d is a hex digit and would
    // otherwise join the escape.
    const Case cases[] = {
        {"a character first replaces the text", "abc", 6, {T("x\r")}, "x", 0, "x_____"},
        {"Right first beeps and the next characters append", "abc", 6, {P(K::Right), T("xy\r")}, "abcxy", 1, "abcxy_"},
        {"Left first keeps the text", "abc", 6, {P(K::Left), T("x\r")}, "abxc", 0, "abxc__"},
        {"Home, then insert at the start", "abc", 6, {P(K::Home), T("x\r")}, "xabc", 0, "xabc__"},
        {"Ctrl+Q S and Ctrl+Q D", "abc", 6, {T("\x11S"), T("\x11" "d"), T("x\r")}, "abcx", 0, "abcx__"},
        {"Ctrl+Q with another key does nothing", "abc", 6, {T("\x11q"), T("x\r")}, "abcx", 0, "abcx__"},
        {"Backspace deletes to the left", "abc", 6, {T("\x08\x08\r")}, "a", 0, "a_____"},
        {"Backspace at the field start beeps", "abc", 6, {P(K::Home), T("\x08\r")}, "abc", 1, "abc___"},
        {"Del deletes under the cursor", "abc", 6, {P(K::Home), P(K::Del), T("\r")}, "bc", 0, "bc____"},
        {"Del at the text's end beeps", "abc", 6, {P(K::Del), T("\r")}, "abc", 1, "abc___"},
        {"Left at the field start beeps", "ab", 6, {P(K::Home), P(K::Left), T("\r")}, "ab", 1, "ab____"},
        {"Ctrl+T deletes to the next word", "foo bar baz", 12, {P(K::Home), T("\x14\r")}, "bar baz", 0, "bar baz_____"},
        {"Ctrl+Left goes to the word's start", "foo bar", 10, {P(K::CtrlLeft), T("x\r")}, "foo xbar", 0, "foo xbar__"},
        {"Ctrl+Right goes to the next word", "foo bar", 10, {P(K::Home), P(K::CtrlRight), T("x\r")}, "foo xbar", 0, "foo xbar__"},
        {"umlauts and \xE1 are word characters", "a gr\x81\xE1", 8, {P(K::CtrlLeft), T("x\r")}, "a xgr\x81\xE1", 0, "a xgr\x81\xE1_"},
        {"Ctrl+Y empties the field", "abc", 6, {T("\x19xy\r")}, "xy", 0, "xy____"},
        {"Ctrl+R brings back the starting text", "abc", 6, {T("\x19z\x12\r")}, "abc", 0, "abc___"},
        {"a full field beeps, also for the first key", "M", 1, {T("V"), T("\x08V\r")}, "V", 1, "V"},
        {"the section sign is a character", "", 3, {T("\x15\r")}, "\x15", 0, "\x15__"},
        {"a longer text is cut to the width", "abcdefgh", 5, {T("\r")}, "abcde", 0, "abcde"},
        {"F1 is an ignored 0, then its scan code \";\" typed", "abc", 6, {P(K::F1), T("x\r")}, "abc;x", 0, "abc;x_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string text = c.start;
        RunField(s, [&text, width = c.width] { EditTextField(text, width); }, c.keys);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(s.Bells(), c.bells);
        // Holds for the whole table because each script ends with Enter.
        EXPECT_EQ(LastKey(), FieldEnter);
        EXPECT_EQ(s.Text(FieldCol, FieldRow, c.width), c.shown);
        // The editor must draw in the colour set by RunField, not one of its own.
        EXPECT_EQ(s.Attr(FieldCol, FieldRow), 0x1F);
    }
}

TEST(EditTextField, DrawsWithUnderscoresAndEscKeepsTheEdit) {
    Scenario s;
    std::string text = "abc";
    // Started without RunField, because the drawn field has to be inspected while the editor is
    // still waiting for its first key.
    s.Run([&text] {
        InitEditorKey();
        ResetConsole();
        GotoXY(FieldCol, FieldRow);
        EditTextField(text, 5);
    });
    s.WaitIdle();
    // Reading six cells for a width of five shows that the underscores stop at the field's edge.
    EXPECT_EQ(s.Text(FieldCol, FieldRow, 6), "abc__ ");
    EXPECT_EQ(s.CursorCol(), FieldCol + 3);
    EXPECT_EQ(s.CursorRow(), FieldRow);
    s.Type("xy\x1B");
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    // The first character replaced "abc", and Esc kept the new text; only LastKey tells the caller
    // that the field was left by Esc.
    EXPECT_EQ(text, "xy");
    EXPECT_EQ(LastKey(), FieldEsc);
}

TEST(EditAmountField, KeysOfTheTable) {
    struct Case {
        const char* name;
        double start;
        std::vector<Input> keys;
        double amount;
        int bells;
        std::string shown;                 // eight cells after the last key
    };
    // The editor works on the shown text, so 120 starts as "120.00" and two Backspaces leave
    // "120.". Unlike in the text field, Backspace, Ctrl+Y and ignored keys leave the next digit
    // replacing everything: Backspace then 7 gives 7, not 120.07. In the full-field case the ninth
    // digit is dropped silently and only the point rings the bell.
    const Case cases[] = {
        {"a digit first replaces the amount", 120, {T("5\r")}, 5, 0, "       5"},
        {"a minus first gives \"-\" alone, which stores 0", 120, {T("-\r")}, 0, 0, "       -"},
        {"Backspace on one digit gives 0", 120, {T("5\x08\r")}, 0, 0, "       0"},
        {"Backspace takes the last character", 120, {T("\x08\x08\r")}, 120, 0, "    120."},
        {"Backspace leaves the first-key flag set", 120, {T("\x08" "7\r")}, 7, 0, "       7"},
        {"a full field ignores a digit and beeps at a point", 0, {T("123456789.\r")}, 12345678, 1, "12345678"},
        {"a minus after a digit beeps", 0, {T("5-\r")}, 5, 1, "       5"},
        {"a point first starts at 0", 120, {T(".5\r")}, 0.5, 0, "     0.5"},
        {"a second point does nothing", 0, {T("1..5\r")}, 1.5, 0, "     1.5"},
        {"a comma is the decimal mark", 0, {T("55,08\r")}, 55.08, 0, "   55.08"},
        {"a comma first starts at 0", 120, {T(",5\r")}, 0.5, 0, "     0.5"},
        {"a comma after a point does nothing", 0, {T("1.,5\r")}, 1.5, 0, "     1.5"},
        {"a removed point may be typed again", 0, {T("1.\x08.5\r")}, 1.5, 0, "     1.5"},
        {"a negative amount", 0, {T("-12.5\r")}, -12.5, 0, "   -12.5"},
        {"Ctrl+Y gives 0 and keeps the flag", 120, {T("\x19" "42\r")}, 42, 0, "      42"},
        {"Ctrl+R brings back the starting text", 120, {T("5\x12\r")}, 120, 0, "  120.00"},
        {"other keys are ignored and keep the flag", 120, {T("x"), P(K::Up), T("5\r")}, 5, 0, "       5"},
        {"F1 and Alt+X arrive as 0 and their scan codes \";\" and \"-\"", 120, {P(K::F1), P(K::AltX), T("5\r")}, -5, 0, "      -5"},
        {"Esc stores the typed amount too", 120, {T("5\x1B")}, 5, 0, "       5"},
        {"the start shows two decimals, rounded", 2.345678, {T("\r")}, 2.35, 0, "    2.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        Real48 amount = Real48::FromDouble(c.start);
        RunField(s, [&amount] { EditAmountField(amount, 8, 2); }, c.keys);
        // The expected number also passes through Real48, so both sides carry the same precision
        // loss and can be compared exactly.
        EXPECT_EQ(amount.Value(), Real48::FromDouble(c.amount).Value());
        EXPECT_EQ(s.Bells(), c.bells);
        EXPECT_EQ(s.Text(FieldCol, FieldRow, 8), c.shown);
    }
}

TEST(ShowAmountField, DrawsAndKeepsOnlyTheShownDecimals) {
    struct Case { const char* name; double start; std::string shown; double amount; };
    // The amount itself is rewritten to what is shown, so 2.345678 becomes 2.35. 0.125 is exact in
    // binary and therefore a true tie; rounding half to even would give 0.12.
    const Case cases[] = {
        {"rounded up", 2.345678, "    2.35", 2.35},
        {"half away from zero", 0.125, "    0.13", 0.13},
        {"a small negative becomes 0", -0.004, "    0.00", 0},
        {"negative", -7.5, "   -7.50", -7.5},
        {"a longer text is not cut", 123456.789, "123456.79", 123456.79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        Real48 amount = Real48::FromDouble(c.start);
        RunField(s, [&amount] { ShowAmountField(amount, 8, 2); }, {});
        // The length comes from the expected text, because "123456.79" needs nine cells and runs
        // past the field width of eight.
        EXPECT_EQ(s.Text(FieldCol, FieldRow, static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(amount.Value(), Real48::FromDouble(c.amount).Value());
    }
}

TEST(ShowTextField, DrawsTheTextCutWithItsUnderscores) {
    Scenario s;
    RunField(s, [] { ShowTextField("abcdefg", 5); }, {});
    // The sixth cell must stay blank, which proves that the two surplus letters were not drawn.
    EXPECT_EQ(s.Text(FieldCol, FieldRow, 6), "abcde ");
}

TEST(ReadsAsNumber, TextsTheAmountKeysBuild) {
    struct Case { const char* text; bool number; double value; };
    // Half-typed amounts count as numbers once they hold a point, even "-.", whereas a lone minus
    // or an empty text does not. The values are exact in binary, so plain equality works.
    const Case cases[] = {
        {"12", true, 12},   {"12.", true, 12},  {".", true, 0},    {"-.", true, 0},
        {"-", false, 0},    {"", false, 0},     {"-5", true, -5},  {"0.25", true, 0.25},
        {".5", true, 0.5},  {"1.2.3", false, 0}, {"1-2", false, 0}, {" 12", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects -99, so a success that failed to store its result would show up.
        double value = -99;
        EXPECT_EQ(ReadsAsNumber(c.text, value), c.number);
        if (c.number) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(FieldBeep, RingsTheBell) {
    Scenario s;
    RunField(s, [] { FieldBeep(); }, {});
    EXPECT_EQ(s.Bells(), 1);
    // The bell must not leave a character in the cell under the cursor.
    EXPECT_EQ(s.Char(FieldCol, FieldRow), ' ');
}
