#include <gtest/gtest.h>
#include "platform/console.h"
#include "support/scenario.h"

TEST(Console, WritesWrapAndScrollInsideTheRegion) {
    Scenario s;
    s.Run([] {
        ResetConsole();
        SetConsoleRegion(10, 5, 14, 6);    // 5 columns, 2 rows
        SetTextAttr(0x1E);
        ClrScr();
        ConsoleWrite("abcdefghijklm");
        KeyEvent ev;
        WaitEvent(ev, -1);
    });
    s.WaitIdle();
    EXPECT_EQ(s.Text(10, 5, 5), "fghij");  // the first line scrolled out
    EXPECT_EQ(s.Text(10, 6, 5), "klm  ");
    EXPECT_EQ(s.Attr(12, 6), 0x1E);
    EXPECT_EQ(s.Text(9, 5, 1), " ");
    EXPECT_EQ(s.CursorCol(), 13);
    EXPECT_EQ(s.CursorRow(), 6);
}

TEST(Console, DirectReadGivesZeroThenScanCode) {
    Scenario s;
    int codes[3] = {};
    s.Run([&] {
        for (int& c : codes) c = ConsoleReadKey();
    });
    s.Press(K::MouseLeft);                 // the console ignores the mouse
    s.Raw(0);                              // and a typed NUL, which would pose as a prefix
    s.Press(K::F1);
    s.Type("x");
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0x3B);
    EXPECT_EQ(codes[2], 'x');
}
