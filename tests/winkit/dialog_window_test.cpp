/*
 * Opens dialog windows on a headless screen and checks borders, titles, shadows and the console
 * state they set and give back. OpenDialogWindow draws the box, narrows the console region to its
 * interior and makes it the top window. CloseDialogWindow undoes the latest open, so windows close
 * in reverse order and each close must bring back the screen, region, cursor and colour found at
 * the open. Nearly all tests copy or set that state first and compare after the close.
 */
#include "winkit/dialog_window.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/console.h"
#include "platform/screen.h"
#include "support/scenario.h"
#include "winkit/direct_write.h"

namespace {
// A screen where every cell differs, so a wrong restore shows.
void FillPattern() {
    // The attributes run from 0x10 to 0x16, so no cell has the box colour 0x1E or the shadow
    // colour 0x08 by chance.
    for (int i = 0; i < ScreenCellCount; ++i)
        ScreenCells()[i] = Cell{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(0x10 + i % 7)};
}

std::vector<Cell> Snapshot() { return std::vector<Cell>(ScreenCells(), ScreenCells() + ScreenCellCount); }

// Compares the copy with the live screen; before must hold ScreenCellCount cells, as Snapshot
// returns them.
bool SameScreen(const std::vector<Cell>& before) {
    for (int i = 0; i < ScreenCellCount; ++i) {
        const Cell& was = before[static_cast<size_t>(i)];
        if (was.Char != ScreenCells()[i].Char || was.Attr != ScreenCells()[i].Attr) return false;
    }
    return true;
}

// Foreground 14 on background 1 gives the attribute 1 * 16 + 14 = 0x1E that the tests look for.
// Border 0 draws no frame, 1 to 4 choose a line style.
DialogWindow Box(int x1, int y1, int x2, int y2, int border, const std::string& title = {}, bool shadow = false) {
    DialogWindow w;
    w.X1 = x1;
    w.Y1 = y1;
    w.X2 = x2;
    w.Y2 = y2;
    w.Fg = 14;
    w.Bg = 1;
    w.Border = border;
    w.Title = title;
    w.Shadow = shadow;
    return w;
}
}  // namespace

TEST(DialogWindow, DrawsEachBorderStyleAndRestoresOnClose) {
    struct Case {
        int Border;
        const char* Chars;                 // corners tl tr bl br, horizontal, vertical
    };
    const Case cases[] = {{1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
                          {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
                          {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
                          {4, "\xD5\xB8\xD4\xBE\xCD\xB3"}};
    Scenario s;
    FillPattern();
    std::vector<Cell> before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Border);
        OpenDialogWindow(Box(10, 5, 20, 8, c.Border));
        std::string expected = c.Chars;
        // Picks the cells in the same order as Chars, so one string comparison covers all six
        // characters.
        std::string got = {static_cast<char>(s.Char(10, 5)), static_cast<char>(s.Char(20, 5)),
                           static_cast<char>(s.Char(10, 8)), static_cast<char>(s.Char(20, 8)),
                           static_cast<char>(s.Char(15, 5)), static_cast<char>(s.Char(10, 6))};
        EXPECT_EQ(got, expected);
        EXPECT_EQ(s.Attr(20, 7), 0x1E);
        EXPECT_EQ(s.Text(11, 6, 9), std::string(9, ' '));   // cleared interior
        EXPECT_EQ(s.Attr(11, 6), 0x1E);
        CloseDialogWindow();
        EXPECT_TRUE(SameScreen(before)) << s.Dump();
    }
}

TEST(DialogWindow, CentresAnMTitleAndLeftAlignsOthers) {
    Scenario s;
    // The leading "M/" asks for a centred title and is not drawn itself.
    OpenDialogWindow(Box(14, 12, 66, 15, 2, "M/ \xAF ACHTUNG \xAE "));
    // 51 cells between the corners, 13 characters: 19 blanks left of the title.
    EXPECT_EQ(s.Text(34, 12, 13), " \xAF ACHTUNG \xAE ");
    EXPECT_EQ(s.Text(33, 12, 1), "\xCD");
    EXPECT_EQ(s.Text(47, 12, 1), "\xCD");
    EXPECT_EQ(s.Attr(34, 12), 0x1E);
    // Without "M/" the title starts right after the corner, in column 3, and the border line goes
    // on behind it.
    OpenDialogWindow(Box(2, 2, 30, 6, 1, "Rechner-Hilfe"));
    EXPECT_EQ(s.Text(2, 2, 15), "\xDARechner-Hilfe\xC4");
    CloseDialogWindow();
    CloseDialogWindow();
}

TEST(DialogWindow, ShadowDarkensNeighbouringCellsAndStopsAtTheScreenEdge) {
    Scenario s;
    FillPattern();
    std::vector<Cell> before = Snapshot();
    // The box covers columns 5-10 and rows 5-8. Its shadow is two columns wide on the right,
    // 11-12, and one row high below, row 9, moved one row down and two columns right.
    OpenDialogWindow(Box(5, 5, 10, 8, 2, {}, true));
    for (int row = 6; row <= 9; ++row)
        for (int col : {11, 12}) {
            EXPECT_EQ(s.Attr(col, row), 0x08) << col << "," << row;
            // A shadow changes the colour and keeps the character. Columns and rows count from 1
            // but the copy from 0, so column 11 in row 6 is cell 5 * 80 + 10 = 410.
            EXPECT_EQ(s.Char(col, row), before[static_cast<size_t>((row - 1) * 80 + col - 1)].Char);
        }
    for (int col = 7; col <= 12; ++col) EXPECT_EQ(s.Attr(col, 9), 0x08) << col;
    EXPECT_NE(s.Attr(11, 5), 0x08);        // the row of the top border casts none
    EXPECT_NE(s.Attr(6, 9), 0x08);         // nor the first two columns below
    EXPECT_NE(s.Attr(13, 6), 0x08);

    OpenDialogWindow(Box(70, 20, 79, 25, 1, {}, true));   // shadow falls off the screen
    // With the right edge at 79 only the first of the two shadow columns is on the screen, and the
    // row below 25 does not exist.
    EXPECT_EQ(s.Attr(80, 22), 0x08);
    CloseDialogWindow();
    CloseDialogWindow();
    EXPECT_TRUE(SameScreen(before));
}

TEST(DialogWindow, ConsoleWorksInsideAndComesBackOnClose) {
    Scenario s;
    ResetConsole();
    // The region starts in row 2, so GotoXY(3, 4) means screen row 5. The end of the test checks
    // both views, WhereY 4 and CursorRow 5.
    SetConsoleRegion(1, 2, 80, 24);
    GotoXY(3, 4);
    SetTextAttr(0x30);
    // This shape hides the cursor; closing the last window must hide it again although a shape was
    // set inside.
    SetCursorShape(0x32, 0x32);
    DialogWindow w = Box(10, 5, 30, 10, 2);
    w.Fg = 15;
    w.Bg = 4;
    OpenDialogWindow(w);
    ConsoleRegion r = GetConsoleRegion();
    EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.X2, r.Y2}), (std::vector<int>{11, 6, 29, 9}));
    EXPECT_EQ(GetTextAttr(), 0x4F);
    ConsoleWrite("abc");
    EXPECT_EQ(s.Text(11, 6, 3), "abc");

    OpenDialogWindow(Box(40, 5, 50, 10, 0));   // no border: the whole rectangle
    SetCursorShape(6, 7);                  // shown inside, as the calculator leaves it
    r = GetConsoleRegion();
    EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.X2, r.Y2}), (std::vector<int>{40, 5, 50, 10}));
    CloseDialogWindow();
    EXPECT_EQ(WhereX(), 4);                // after "abc" in the first window
    CloseDialogWindow();

    r = GetConsoleRegion();
    EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.X2, r.Y2}), (std::vector<int>{1, 2, 80, 24}));
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 4);
    EXPECT_EQ(GetTextAttr(), 0x30);
    EXPECT_EQ(s.CursorCol(), 3);
    EXPECT_EQ(s.CursorRow(), 5);
    EXPECT_FALSE(s.CursorVisible());
    EXPECT_EQ(OpenDialogWindowCount(), 0);
}

TEST(DialogWindow, NestedWindowsCloseInReverseOrder) {
    Scenario s;
    FillPattern();
    std::vector<Cell> empty = Snapshot();
    OpenDialogWindow(Box(10, 5, 40, 15, 2, "M/ A ", true));
    std::vector<Cell> withA = Snapshot();
    // The second box covers the lower right part of the first and its shadow, so closing it has to
    // bring back both. Background 4 makes its attribute 0x4E.
    DialogWindow b = Box(30, 10, 60, 20, 1, "M/ B ", true);
    b.Bg = 4;
    OpenDialogWindow(b);
    EXPECT_EQ(OpenDialogWindowCount(), 2);
    EXPECT_EQ(s.Attr(35, 12), 0x4E);
    CloseDialogWindow();
    EXPECT_TRUE(SameScreen(withA));
    CloseDialogWindow();
    EXPECT_TRUE(SameScreen(empty));
    CloseDialogWindow();                   // none left: nothing happens
    EXPECT_TRUE(SameScreen(empty));
}

TEST(DialogWindow, OneWindowTooManyEndsTheProgram) {
    Scenario s;
    int opened = 0;
    s.Run([&] {
        // Makes one attempt more than allowed. The last OpenDialogWindow ends the program from
        // within, so the assignment after it is not reached and opened keeps MaxDialogWindows.
        for (int i = 0; i <= MaxDialogWindows; ++i) {
            OpenDialogWindow(Box(1 + i, 1, 20 + i, 10, 1));
            opened = OpenDialogWindowCount();
        }
    });
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(opened, MaxDialogWindows);
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_NE(s.LastFatal().find("zu viele Fenster"), std::string::npos) << s.LastFatal();
    // The program ended with its windows still open; this clears them so that the next test starts
    // with none.
    ResetDialogWindows();
}
