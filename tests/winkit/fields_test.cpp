#include "winkit/fields.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "platform/screen.h"
#include "support/scenario.h"
#include "winkit/key_reader.h"

namespace {
using Keys = std::function<void(Scenario&)>;

// Attributes for the prompt, the field and the frame, in this order.
FieldStyle BlueStyle() { return FieldStyle{0x1F, 0x1E, 0x13}; }
}  // namespace

TEST(TextField, DrawsPromptFieldAndFrameWithTheCursorOnTheField) {
    Scenario s;
    std::string value = "alt";
    KeyPress key;
    s.Run([&] {
        SetFieldReaderStyle(BlueStyle());
        SetCursorShape(0x32, 0x32);
        key = ReadTextField(22, 15, " Dateiname ==>    ", 8, value, true);
    });
    s.WaitIdle();
    EXPECT_EQ(s.Text(22, 15, 26), " Dateiname ==>    alt     ");
    EXPECT_EQ(s.Attr(22, 15), 0x1F);
    EXPECT_EQ(s.Attr(40, 15), 0x1E);
    EXPECT_EQ(s.Attr(47, 15), 0x1E);
    EXPECT_EQ(s.Text(21, 14, 1), "\xDA");
    EXPECT_EQ(s.Text(48, 16, 1), "\xD9");
    EXPECT_EQ(s.Attr(48, 16), 0x13);
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(s.CursorCol(), 40);
    EXPECT_EQ(s.CursorRow(), 15);
    s.Type("ne");
    s.WaitIdle();
    EXPECT_EQ(s.CursorCol(), 42);
    s.Press(K::Enter);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(key, Key::Enter);
    EXPECT_EQ(value, "net");
    EXPECT_FALSE(s.CursorVisible());       // the caller's shape is back
    ResetFieldReaders();
}

TEST(TextField, EditingKeysAndEndings) {
    struct Case {
        const char* Name;
        std::string Start;
        int Width;
        bool UpDown;
        Keys Press;
        std::string Want;
        int WantKey;
        int WantBells;
    };
    const Case cases[] = {
        {"typing overwrites from the first character", "abcdef", 8, false,
         [](Scenario& s) { s.Type("xy"); s.Press(K::Enter); }, "xycdef", Key::Enter, 0},
        {"Backspace deletes to the left", "", 8, false,
         [](Scenario& s) { s.Type("abc"); s.Press(K::Backspace); s.Type("d"); s.Press(K::Enter); }, "abd", Key::Enter, 0},
        {"Backspace shifts the rest left", "abcd", 8, false,
         [](Scenario& s) { s.Press(K::Right, 2); s.Press(K::Backspace); s.Press(K::Enter); }, "acd", Key::Enter, 0},
        {"Backspace at the start beeps", "ab", 8, false,
         [](Scenario& s) { s.Press(K::Backspace); s.Press(K::Enter); }, "ab", Key::Enter, 1},
        {"Del deletes under the cursor", "abcdef", 8, false,
         [](Scenario& s) { s.Press(K::Home); s.Press(K::Right); s.Press(K::Del); s.Press(K::Enter); }, "acdef", Key::Enter, 0},
        {"Ins switches to inserting", "abc", 8, false,
         [](Scenario& s) { s.Press(K::Ins); s.Type("x"); s.Press(K::Enter); }, "xabc", Key::Enter, 0},
        {"inserting into a full field beeps", "abc", 3, false,
         [](Scenario& s) { s.Press(K::Ins); s.Type("x"); s.Press(K::Enter); }, "abc", Key::Enter, 1},
        {"End goes behind the text", "ab", 8, false,
         [](Scenario& s) { s.Press(K::End); s.Type("c"); s.Press(K::Left); s.Type("C"); s.Press(K::Enter); }, "abC", Key::Enter, 0},
        {"typing past the end beeps", "", 3, false,
         [](Scenario& s) { s.Type("abcd"); s.Press(K::Enter); }, "abc", Key::Enter, 1},
        {"Backspace after the last place takes its character", "", 3, false,
         [](Scenario& s) { s.Type("abc"); s.Press(K::Backspace); s.Press(K::Enter); }, "ab", Key::Enter, 0},
        {"trailing blanks are trimmed", "", 8, false,
         [](Scenario& s) { s.Type("a b  "); s.Press(K::Enter); }, "a b", Key::Enter, 0},
        {"Esc leaves the value", "abc", 8, false,
         [](Scenario& s) { s.Type("zz"); s.Press(K::Esc); }, "abc", Key::Esc, 0},
        {"the right button leaves the value", "abc", 8, false,
         [](Scenario& s) { s.Type("zz"); s.Press(K::MouseRight); }, "abc", Key::MouseRight, 0},
        {"the left button takes the text", "abc", 8, false,
         [](Scenario& s) { s.Type("q"); s.Press(K::MouseLeft); }, "qbc", Key::MouseLeft, 0},
        {"Up does not end without upDown", "", 8, false,
         [](Scenario& s) { s.Press(K::Up); s.Type("u"); s.Press(K::Enter); }, "u", Key::Enter, 0},
        {"Up ends with upDown", "", 8, true,
         [](Scenario& s) { s.Type("u"); s.Press(K::Up); }, "u", Key::Up, 0},
        {"Down ends with upDown", "", 8, true,
         [](Scenario& s) { s.Type("d"); s.Press(K::Down); }, "d", Key::Down, 0},
        {"typed characters from 128 up are text", "", 8, false,
         [](Scenario& s) { s.Raw(0x85); s.Raw(0x86); s.Raw(0x94); s.Press(K::Enter); }, "\x85\x86\x94", Key::Enter, 0},
        {"a longer value is cut to the field", "abcdefgh", 4, false,
         [](Scenario& s) { s.Press(K::Enter); }, "abcd", Key::Enter, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        std::string value = c.Start;
        KeyPress key;
        s.Run([&] { key = ReadTextField(5, 7, " Name ", c.Width, value, false, c.UpDown); });
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_EQ(value, c.Want);
        EXPECT_EQ(key, c.WantKey);
        EXPECT_EQ(s.Bells(), c.WantBells);
    }
}

TEST(NumberField, RefusesEmptyReportsWrongNumbersAndRangeOnRow25) {
    Scenario s;
    for (int col = 1; col <= 80; ++col) CellAt(col, 25) = Cell{'#', 0x4E};
    long value = 0;
    KeyPress key;
    s.Run([&] { key = ReadNumberField(28, 21, "DatensatzNummer ==> ", 2, 1, 12, value); });
    s.WaitIdle();
    EXPECT_EQ(s.Text(48, 21, 2), "  ");   // the preset 0 lies outside the range
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Bells(), 1);
    EXPECT_FALSE(s.Ended());

    s.Type("x");
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Text(21, 25, 40), "Falsche Nummer - weiter beliebige Taste ");
    EXPECT_EQ(s.Attr(21, 25), 0x4F);
    EXPECT_EQ(s.Attr(1, 25), 0x4F);
    s.Press(K::MouseDown);                 // a movement is no key
    s.WaitIdle();
    EXPECT_EQ(s.Text(21, 25, 5), "Falsc");
    s.Type(" ");
    s.WaitIdle();
    EXPECT_EQ(s.Row(25), std::string(80, '#'));

    s.Type("13");
    s.Press(K::Enter);
    s.WaitIdle();
    const std::string range = "Fehler: Wert mu\xE1 zwischen 1 und 12 sein - weiter beliebige Taste ";
    EXPECT_EQ(s.Text(8, 25, static_cast<int>(range.size())), range);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_EQ(s.Attr(8, 25), 0x4E);
    EXPECT_FALSE(s.Ended());

    s.Type("7");
    s.Press(K::Del);
    s.Press(K::Enter);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(key, Key::Enter);
}

TEST(NumberField, EndingsAndPresets) {
    struct Case {
        const char* Name;
        long Start, Min, Max;
        Keys Press;
        long Want;
        int WantKey;
    };
    const Case cases[] = {
        {"a preset in range is shown and kept", 5, 1, 600, [](Scenario& s) { s.Press(K::Enter); }, 5, Key::Enter},
        {"the first typed key replaces the preset", 5, 1, 600, [](Scenario& s) { s.Type("42"); s.Press(K::Enter); }, 42, Key::Enter},
        {"editing keys keep the preset", 45, 1, 600,
         [](Scenario& s) { s.Press(K::End); s.Type("6"); s.Press(K::Enter); }, 456, Key::Enter},
        {"negative numbers", 0, -10, 10, [](Scenario& s) { s.Type("-3"); s.Press(K::Enter); }, -3, Key::Enter},
        {"Esc leaves the value", 5, 1, 600, [](Scenario& s) { s.Type("9"); s.Press(K::Esc); }, 5, Key::Esc},
        {"the right button leaves the value", 5, 1, 600, [](Scenario& s) { s.Press(K::MouseRight); }, 5, Key::MouseRight},
        {"the left button takes it", 5, 1, 600, [](Scenario& s) { s.Type("8"); s.Press(K::MouseLeft); }, 8, Key::MouseLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        long value = c.Start;
        KeyPress key;
        s.Run([&] { key = ReadNumberField(28, 21, "Nr ==> ", 3, c.Min, c.Max, value); });
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_EQ(value, c.Want);
        EXPECT_EQ(key, c.WantKey);
    }
}

TEST(YesNoField, LetterEndsAtOnceReturnKeepsEscLeaves) {
    struct Case {
        const char* Name;
        bool Start;
        Keys Press;
        bool Want;
        int WantKey;
        int WantBells;
    };
    const Case cases[] = {
        {"j", false, [](Scenario& s) { s.Type("j"); }, true, Key::Enter, 0},
        {"J", false, [](Scenario& s) { s.Type("J"); }, true, Key::Enter, 0},
        {"n", true, [](Scenario& s) { s.Type("n"); }, false, Key::Enter, 0},
        {"Return keeps N", false, [](Scenario& s) { s.Press(K::Enter); }, false, Key::Enter, 0},
        {"Return keeps J", true, [](Scenario& s) { s.Press(K::Enter); }, true, Key::Enter, 0},
        {"Esc", false, [](Scenario& s) { s.Press(K::Esc); }, false, Key::Esc, 0},
        {"right button", true, [](Scenario& s) { s.Press(K::MouseRight); }, true, Key::MouseRight, 0},
        {"other letters beep", false, [](Scenario& s) { s.Type("xJ"); }, true, Key::Enter, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        bool value = c.Start;
        KeyPress key;
        s.Run([&] {
            SetFieldReaderStyle(BlueStyle());
            key = ReadYesNoField(20, 14, "  Wirklich l\x94schen (J/N) ==>   ", value);
        });
        s.WaitIdle();
        EXPECT_EQ(s.Text(20, 14, 32), std::string("  Wirklich l\x94schen (J/N) ==>   ") + (c.Start ? "J" : "N"));
        EXPECT_EQ(s.Attr(51, 14), 0x1E);
        EXPECT_EQ(s.CursorCol(), 51);
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(value, c.Want);
        EXPECT_EQ(key, c.WantKey);
        EXPECT_EQ(s.Bells(), c.WantBells);
        ResetFieldReaders();
    }
}

TEST(PictureField, DigitsOnlyWhereTheyBelongAndLiteralsSkipped) {
    struct Case {
        const char* Name;
        std::string Picture, Start;
        Keys Press;
        std::string Want;
        int WantKey;
        int WantBells;
    };
    const Case cases[] = {
        {"digits fill around the literals", "99.99.99", "", [](Scenario& s) { s.Type("1a20395"); s.Press(K::Enter); },
         "12.03.95", Key::Enter, 1},
        {"Backspace steps back over a literal", "99.99.99", "12.03.95",
         [](Scenario& s) { s.Press(K::End); s.Press(K::Backspace, 3); s.Type("4"); s.Press(K::Enter); },
         "12.04.  ", Key::Enter, 0},
        {"a damaged preset gets its literals back", "99.99.99", "1203", [](Scenario& s) { s.Press(K::Enter); },
         "12.3 .  ", Key::Enter, 0},
        {"X takes anything, Down ends", "XXXXX", "", [](Scenario& s) { s.Type("a-1"); s.Press(K::Down); },
         "a-1  ", Key::Down, 0},
        {"Esc leaves the text", "XXX", "abc", [](Scenario& s) { s.Type("zz"); s.Press(K::Esc); }, "abc", Key::Esc, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        std::string text = c.Start;
        KeyPress key;
        s.Run([&] { key = ReadPictureField(7, 22, c.Picture, text, true); });
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_EQ(text, c.Want);
        EXPECT_EQ(key, c.WantKey);
        EXPECT_EQ(s.Bells(), c.WantBells);
    }
}

TEST(AmountField, ShowsRightAlignedAndTakesLeftToRightEntry) {
    struct Case {
        const char* Name;
        double Start;
        Keys Press;
        double Want;
        int WantKey;
        int WantBells;
    };
    const Case cases[] = {
        {"Return keeps the value", 650, [](Scenario& s) { s.Press(K::Enter); }, 650, Key::Enter, 0},
        {"a digit starts a new number", 650, [](Scenario& s) { s.Type("12,5"); s.Press(K::Enter); }, 12.5, Key::Enter, 0},
        {"a thousands point is refused", 0, [](Scenario& s) { s.Type("3.150,00"); s.Press(K::Enter); }, 3150, Key::Enter, 1},
        {"a point never starts a number", 7, [](Scenario& s) { s.Type(".5"); s.Press(K::Enter); }, 5, Key::Enter, 1},
        {"the comma first starts the decimals", 7, [](Scenario& s) { s.Type(",5"); s.Press(K::Enter); }, 0.5, Key::Enter, 0},
        {"six integer digits do not fit", 0, [](Scenario& s) { s.Type("123456"); s.Press(K::Enter); }, 12345, Key::Enter, 1},
        {"three decimals do not fit", 0, [](Scenario& s) { s.Type("1,234"); s.Press(K::Enter); }, 1.23, Key::Enter, 1},
        {"Backspace edits the shown value", 650,
         [](Scenario& s) { s.Press(K::Backspace, 3); s.Type(",75"); s.Press(K::Enter); }, 650.75, Key::Enter, 0},
        {"Home and Del edit in front", 650,
         [](Scenario& s) { s.Press(K::Home); s.Press(K::Del); s.Type("4"); s.Press(K::Enter); }, 450, Key::Enter, 0},
        {"deleting the comma must not overflow", 12345.67,
         [](Scenario& s) { s.Press(K::End); s.Press(K::Left, 3); s.Press(K::Del); s.Press(K::Enter); }, 12345.67, Key::Enter, 1},
        {"Esc leaves the value", 650, [](Scenario& s) { s.Type("1"); s.Press(K::Esc); }, 650, Key::Esc, 0},
        {"Up ends and takes the number", 0, [](Scenario& s) { s.Type("9"); s.Press(K::Up); }, 9, Key::Up, 0},
        {"letters beep", 0, [](Scenario& s) { s.Type("a5"); s.Press(K::Enter); }, 5, Key::Enter, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        double value = c.Start;
        KeyPress key;
        s.Run([&] { key = ReadAmountField(46, 22, 5, 2, value, true); });
        s.WaitIdle();
        EXPECT_EQ(s.Text(46, 22, 8), FormatAmountComma(c.Start, 8, 2));
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_DOUBLE_EQ(value, c.Want);
        EXPECT_EQ(key, c.WantKey);
        EXPECT_EQ(s.Bells(), c.WantBells);
        EXPECT_EQ(s.Text(46, 22, 8), FormatAmountComma(c.Want, 8, 2));
    }
}

TEST(AmountField, FormatsWithADecimalComma) {
    EXPECT_EQ(FormatAmountComma(650, 8, 2), "  650,00");
    EXPECT_EQ(FormatAmountComma(0.5, 8, 2), "    0,50");
    EXPECT_EQ(FormatAmountComma(-5, 8, 2), "   -5,00");
    // A tiny negative value that rounds to zero must not show a minus sign.
    EXPECT_EQ(FormatAmountComma(-3.6e-12, 8, 2), "    0,00");
    // 0.125 is exact in binary, so this is a true tie. It rounds away from zero, for negative
    // values as well; rounding to the even digit would give 0,12.
    EXPECT_EQ(FormatAmountComma(0.125, 8, 2), "    0,13");
    EXPECT_EQ(FormatAmountComma(-0.125, 8, 2), "   -0,13");
    EXPECT_EQ(FormatAmountComma(1234.5, 9, 2), "  1234,50");
    EXPECT_EQ(FormatAmountComma(1234567.891, 8, 2), "1234567,89");   // wider than the field
    // Without decimals there is no comma either.
    EXPECT_EQ(FormatAmountComma(3, 4, 0), "   3");
}
