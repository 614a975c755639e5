/*
 * Checks the routines that write straight to the screen cells: text at screen positions, text
 * inside the top dialog window, and rectangles that are recoloured, cleared or scrolled. Positions
 * count from 1, and whatever falls outside the screen or the window's interior is dropped, not
 * wrapped.
 */
#include "winkit/direct_write.h"
#include <gtest/gtest.h>
#include <string>
#include "platform/screen.h"
#include "support/scenario.h"
#include "winkit/dialog_window.h"

TEST(DirectWrite, CentresWithTheOddCellOnTheRightAndClipsAtTheEdge) {
    Scenario s;
    WriteCentered(3, 1, 10, 15, 4, "abc");                // 7 spare: 3 left, 4 right
    EXPECT_EQ(s.Text(1, 3, 10), "   abc    ");
    EXPECT_EQ(s.Attr(4, 3), 0x4F);
    // The cells beside the text are not painted and keep their old colour.
    EXPECT_EQ(s.Attr(3, 3), 0x07);
    // 25 characters leave 55 spare cells, 27 on the left, so the text starts in column 28.
    WriteCentered(25, 1, 80, 14, 4, " \xAF Finoza  Version 1.5 \xAE ");
    EXPECT_EQ(s.Text(28, 25, 25), " \xAF Finoza  Version 1.5 \xAE ");
    WriteAt(78, 1, 15, 1, "abcdef");
    EXPECT_EQ(s.Text(78, 1, 3), "abc");
    EXPECT_EQ(s.Text(1, 2, 3), "   ");                  // no wrap into the next row
    WriteAt(1, 26, 15, 1, "lost");                       // off the screen: ignored
    // The x falls on column 0 and is lost; the rest keeps its place.
    WriteAt(0, 4, 15, 1, "xab");
    EXPECT_EQ(s.Text(1, 4, 2), "ab");
}

TEST(DirectWrite, WindowWritesCountInsideTheTopWindowAndStayInIt) {
    Scenario s;
    WriteInWindow(5, 2, 15, 1, "screen");
    EXPECT_EQ(s.Text(5, 2, 6), "screen");
    DialogWindow w;
    w.X1 = 30;
    w.Y1 = 13;
    w.X2 = 52;
    w.Y2 = 15;
    w.Fg = 15;
    w.Bg = 4;
    w.Border = 2;
    OpenDialogWindow(w);
    // The interior starts at 31,14, so column 2 of row 1 is screen column 32.
    WriteCharsInWindow(2, 1, "Frei : ");
    EXPECT_EQ(s.Text(32, 14, 7), "Frei : ");
    EXPECT_EQ(s.Attr(32, 14), 0x4F);                     // the interior's colours stay
    // Column 18 is screen column 48, which leaves room for four characters before the border in
    // column 52.
    WriteInWindow(18, 1, 14, 1, "123456");               // interior ends at column 51
    EXPECT_EQ(s.Text(48, 14, 5), "1234\xBA");
    EXPECT_EQ(s.Attr(48, 14), 0x1E);
    WriteInWindow(1, 2, 14, 1, "below");                 // below the interior: dropped
    EXPECT_EQ(s.Text(31, 15, 5), std::string(5, '\xCD'));
    CloseDialogWindow();
}

TEST(DirectWrite, RectanglesRecolourClearAndScroll) {
    Scenario s;
    // Row n is filled with the digit n, so each later string shows which row its cells came from.
    for (int row = 1; row <= 6; ++row) WriteAt(1, row, 7, 0, std::string(6, static_cast<char>('0' + row)));
    RecolourRect(2, 1, 3, 1, 0x4F);
    EXPECT_EQ(s.Text(1, 1, 4), "1111");
    EXPECT_EQ(s.Attr(2, 1), 0x4F);
    EXPECT_EQ(s.Attr(4, 1), 0x07);

    // Only columns 2-4 of rows 2-5 move: each row takes the cells of the one below, and row 5
    // becomes blank in the given colour.
    ScrollRectUp(2, 2, 4, 5, 1, 0x1F);
    EXPECT_EQ(s.Text(1, 2, 6), "233322");
    EXPECT_EQ(s.Text(1, 4, 6), "455544");
    EXPECT_EQ(s.Text(1, 5, 6), "5   55");
    EXPECT_EQ(s.Attr(2, 5), 0x1F);
    EXPECT_EQ(s.Text(1, 6, 6), "666666");

    // Rows 4 and 5 take what rows 2 and 3 held, the 3s and 4s, and the two rows on top become
    // blank.
    ScrollRectDown(2, 2, 4, 5, 2, 0x2F);
    EXPECT_EQ(s.Text(1, 2, 6), "2   22");
    EXPECT_EQ(s.Text(1, 3, 6), "3   33");
    EXPECT_EQ(s.Text(1, 4, 6), "433344");
    EXPECT_EQ(s.Text(1, 5, 6), "544455");

    ScrollRectUp(1, 1, 6, 6, 99, 0x07);                  // more lines than rows: all blank
    EXPECT_EQ(s.Text(1, 6, 6), "      ");
    ClearRect(75, 24, 90, 30, 0x70);                     // clipped to the screen
    EXPECT_EQ(s.Attr(80, 25), 0x70);
}
