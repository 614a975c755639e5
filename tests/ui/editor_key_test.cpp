/*
 * Runs the editor's key reader inside a scripted program and checks which WordStar control codes
 * it returns. The program calls InitEditorKey first and then ReadEditorKey once for each expected
 * code, while the test presses keys from outside and waits until the program is idle or has ended.
 * One key may yield two codes, so reads and key presses need not match in number.
 */
#include <gtest/gtest.h>
#include <vector>
#include "platform/keyboard.h"
#include "support/scenario.h"
#include "ui/editor_key.h"

TEST(EditorKey, KeysArriveAsWordStarCodes) {
    struct Case { const char* name; K key; std::vector<uint8_t> codes; };
    const Case cases[] = {
        {"Up", K::Up, {0x05}},               {"Down", K::Down, {0x18}},
        {"Left", K::Left, {0x13}},           {"Right", K::Right, {0x04}},
        {"PgUp", K::PgUp, {0x12}},           {"PgDn", K::PgDn, {0x03}},
        {"Ins", K::Ins, {0x16}},             {"Del", K::Del, {0x07}},
        {"Ctrl-Left", K::CtrlLeft, {0x01}},  {"Ctrl-Right", K::CtrlRight, {0x06}},
        {"Home", K::Home, {0x11, 0x13}},     {"End", K::End, {0x11, 0x04}},
        {"Ctrl-PgUp", K::CtrlPgUp, {0x11, 0x12}}, {"Ctrl-PgDn", K::CtrlPgDn, {0x11, 0x03}},
        {"Ctrl-Home", K::CtrlHome, {0x11, 0x05}}, {"Ctrl-End", K::CtrlEnd, {0x11, 0x18}},
        {"F1 passes as 0 and its scan code", K::F1, {0x00, 0x3B}},
        {"Alt+E passes as 0 and its scan code", K::AltE, {0x00, Scan::AltE}},
        {"Backspace", K::Backspace, {0x08}}, {"Tab", K::Tab, {0x09}},
        {"Enter", K::Enter, {0x0D}},         {"Esc", K::Esc, {0x1B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::vector<uint8_t> got;
        s.Run([&] {
            InitEditorKey();
            // One read per expected code: a key that yields fewer leaves the program waiting, and
            // the Ended check below fails.
            for (size_t i = 0; i < c.codes.size(); ++i) got.push_back(ReadEditorKey());
        });
        s.Press(K::MouseLeft);               // the mouse does not reach the editor
        s.Press(c.key);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(got, c.codes);
        // LastKey holds the code delivered last, so after Home it is 0x13 and not the prefix 0x11.
        EXPECT_EQ(LastKey(), c.codes.back());
    }
}

TEST(EditorKey, SecondCodeOfAPairComesBeforeTheNextKey) {
    Scenario s;
    uint8_t codes[3] = {};
    int done = 0;
    s.Run([&] {
        InitEditorKey();
        // Home serves the first two reads and the third has to wait, so done stops at 2 until x is
        // typed.
        for (uint8_t& c : codes) {
            c = ReadEditorKey();
            ++done;
        }
    });
    s.Press(K::Home);
    s.WaitIdle();
    EXPECT_EQ(done, 2);                      // ^S came without another key
    EXPECT_EQ(codes[0], 0x11);
    EXPECT_EQ(codes[1], 0x13);
    s.Type("x");
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(codes[2], 'x');
    EXPECT_EQ(LastKey(), 'x');
}

TEST(EditorKey, PendingCodeIsDeliveredBeforeATypedOne) {
    Scenario s;
    std::vector<uint8_t> got;
    s.Run([&] {
        InitEditorKey();
        // Four reads for three keys: End fills two of them.
        for (int i = 0; i < 4; ++i) got.push_back(ReadEditorKey());
    });
    s.Press(K::End);
    s.Type("a");
    s.Raw(0x0A);                             // Ctrl-Enter
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(got, (std::vector<uint8_t>{0x11, 0x04, 'a', 0x0A}));
}
