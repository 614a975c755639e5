/*
 * Opens, switches and closes windows on a headless screen and compares the cells, the console
 * region, the cursor and the colours with what the stack should leave behind. The fixture sets up
 * an empty stack before each test. A typical test copies the screen, opens windows over it, writes
 * through the console and closes them, then expects the copied cells back. Window numbers start at
 * 1 for the bottom window, and 0 stands for no window.
 */
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "support/scenario.h"
#include "ui/window_stack.h"

// The stack never waits, so these tests drive it on the test thread against the headless screen.
namespace {
// Frame characters in the order OpenWindow takes them: corners top left, top right, bottom left,
// bottom right, then two horizontals and two verticals.
const std::string Single = "\xDA\xBF\xC0\xD9\xC4\xC4\xB3\xB3";   // ┌┐└┘──││

class WindowStackTest : public ::testing::Test {
protected:
    // The Scenario member s is already constructed when this runs. Termination actions and console
    // go back to their starting state before the stack is initialised on top of them.
    void SetUp() override {
        ResetTerminationActions();
        ResetConsole();
        InitWindowStack();
    }
    // A screen where every cell differs from its neighbours.
    void FillPattern() {
        // Characters repeat after 26 cells and attributes after 7, so a pair comes back only after
        // 182 cells. The cell one row down is 80 further on and differs in both parts.
        for (int i = 0; i < ScreenCellCount; ++i)
            ScreenCells()[i] = Cell{static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(1 + i % 7)};
    }
    // A copy by value, so later drawing cannot change it.
    std::vector<Cell> Snapshot() const { return {ScreenCells(), ScreenCells() + ScreenCellCount}; }
    static bool Same(const std::vector<Cell>& a, const std::vector<Cell>& b) {
        // Only the size of a bounds the loop, so b must be at least as long. The callers pass two
        // results of Snapshot, which have the same size.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].Char != b[i].Char || a[i].Attr != b[i].Attr) return false;
        return true;
    }
    Scenario s;
};
}  // namespace

TEST_F(WindowStackTest, CornersAreClippedAndTitlesFitTheTopEdge) {
    // The first four numbers and the title go into OpenWindow; opened, region and topRow are the
    // expected results. A frameAttr of 0 means no frame, and then the console region is the whole
    // window instead of the part inside the frame.
    struct Case {
        const char* name;
        int left, top, right, bottom;
        uint8_t frameAttr;
        std::string title;
        WindowInfo opened;
        ConsoleRegion region;
        std::string topRow;                // from the window's left column; empty: not checked
    };
    // A framed window is at least 3 by 3, so one asked for at 80,25 moves to 78,23 and keeps one
    // inner cell, 79,24. Ten columns leave 8 between the corners: a title with 9 printable
    // characters turns into 8 asterisks, while colour bytes take no room. "AB" in ten columns has
    // 6 spare cells, 3 on each side; in eleven it has 7, 4 on the left and 3 on the right.
    const Case cases[] = {
        {"framed beyond every edge", 0, 0, 200, 200, 0x1E, "", {1, 1, 80, 25, 0x1E, ""}, {2, 2, 79, 24}, ""},
        {"framed in the last cell", 80, 25, 80, 25, 0x1E, "", {78, 23, 80, 25, 0x1E, ""}, {79, 24, 79, 24},
         "\xDA\xC4\xBF"},
        {"unframed, right left of left", 10, 5, 4, 8, 0, "", {10, 5, 10, 8, 0, ""}, {10, 5, 10, 8}, " "},
        {"framed, right left of left", 10, 5, 4, 8, 0x1E, "", {10, 5, 12, 8, 0x1E, ""}, {11, 6, 11, 7}, ""},
        {"unframed drops its title", 5, 5, 20, 10, 0, "Titel", {5, 5, 20, 10, 0, ""}, {5, 5, 20, 10},
         "                "},
        {"nine title characters in ten columns", 1, 1, 10, 5, 0x1E, "123456789",
         {1, 1, 10, 5, 0x1E, "********"}, {2, 2, 9, 4}, "\xDA********\xBF"},
        {"colour bytes do not count as title width", 1, 1, 10, 5, 0x1E, "\x04\x13" "12345678",
         {1, 1, 10, 5, 0x1E, "\x04\x13" "12345678"}, {2, 2, 9, 4}, "\xDA" "12345678\xBF"},
        {"two characters centred", 1, 1, 10, 5, 0x1E, "AB", {1, 1, 10, 5, 0x1E, "AB"}, {2, 2, 9, 4},
         "\xDA\xC4\xC4\xC4" "AB\xC4\xC4\xC4\xBF"},
        {"odd spare cell goes left", 1, 1, 11, 5, 0x1E, "AB", {1, 1, 11, 5, 0x1E, "AB"}, {2, 2, 10, 4},
         "\xDA\xC4\xC4\xC4\xC4" "AB\xC4\xC4\xC4\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew on each pass, because the cases share one screen and each must leave it as it
        // found it.
        auto before = Snapshot();
        OpenWindow(c.left, c.top, c.right, c.bottom, 0x1F, c.frameAttr, Single, c.title);
        WindowInfo w = WindowAt(1);
        EXPECT_EQ(w.Left, c.opened.Left);
        EXPECT_EQ(w.Top, c.opened.Top);
        EXPECT_EQ(w.Right, c.opened.Right);
        EXPECT_EQ(w.Bottom, c.opened.Bottom);
        EXPECT_EQ(w.Title, c.opened.Title);
        ConsoleRegion r = GetConsoleRegion();
        EXPECT_EQ(r.X1, c.region.X1);
        EXPECT_EQ(r.Y1, c.region.Y1);
        EXPECT_EQ(r.X2, c.region.X2);
        EXPECT_EQ(r.Y2, c.region.Y2);
        if (!c.topRow.empty()) {
            EXPECT_EQ(s.Text(w.Left, w.Top, w.Right - w.Left + 1), c.topRow);
        }
        EXPECT_EQ(s.Attr(c.region.X1, c.region.Y1), 0x1F);     // interior cleared in TextAttr
        CloseWindow();
        EXPECT_EQ(TopWindow(), 0);
        EXPECT_TRUE(Same(Snapshot(), before));
    }
}

TEST_F(WindowStackTest, FrameAndTitleUseFrameAttrUntilTheTitleChangesIt) {
    // The bytes 0x04 and 0x13 switch the colour and take no column: "Rot" in columns 9-11 gets
    // 0x04, "Cy" in 12-13 gets 0x30, and the frame goes on in 0x1E from column 14. The literal is
    // split because C is a hex digit and would otherwise become part of the \x13 escape.
    OpenWindow(1, 1, 20, 5, 0x07, 0x1E, Single, "\x04Rot\x13" "Cy");
    // Five printable characters: s = 1 + (19 - 5) div 2 = 8, title at columns 9-13.
    EXPECT_EQ(s.Text(9, 1, 5), "RotCy");
    EXPECT_EQ(s.Attr(1, 1), 0x1E);
    EXPECT_EQ(s.Attr(8, 1), 0x1E);
    EXPECT_EQ(s.Attr(9, 1), 0x04);
    EXPECT_EQ(s.Attr(11, 1), 0x04);
    EXPECT_EQ(s.Attr(12, 1), 0x30);
    EXPECT_EQ(s.Attr(14, 1), 0x1E);
    EXPECT_EQ(s.Char(1, 3), 0xB3);
    EXPECT_EQ(s.Attr(20, 3), 0x1E);
    EXPECT_EQ(s.Text(1, 5, 20), "\xC0" + std::string(18, '\xC4') + "\xD9");
}

TEST_F(WindowStackTest, ConsoleOutputStaysInsideAndClosingRestoresEverything) {
    FillPattern();
    GotoXY(7, 9);
    SetTextAttr(0x2A);
    auto before = Snapshot();

    OpenWindow(10, 5, 16, 8, 0x1F, 0x1E, Single, "");
    EXPECT_EQ(s.CursorCol(), 11);
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(GetTextAttr(), 0x1F);
    // 13 characters make rows of 5, 5 and 3. The third row scrolls "abcde" out and leaves the
    // cursor at column 4 of row 2, the position expected again once the second window is closed.
    ConsoleWrite("abcdefghijklm");             // 5 x 2 interior: wraps and scrolls
    EXPECT_EQ(s.Text(11, 6, 5), "fghij");
    EXPECT_EQ(s.Text(11, 7, 5), "klm  ");
    EXPECT_EQ(s.Text(10, 6, 1), "\xB3");
    EXPECT_EQ(s.Text(16, 7, 1), "\xB3");

    // Overlaps the first window, so closing it has to put back cells of that window. The changed
    // text colour must not survive the close either.
    OpenWindow(12, 6, 40, 20, 0x30, 0, "", "");
    SetHighColour();
    CloseWindow();
    EXPECT_EQ(CurrentWindow(), 1);
    EXPECT_EQ(WhereX(), 4);                    // window 1's cursor and attribute come back
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(GetTextAttr(), 0x1F);
    EXPECT_EQ(s.Text(11, 7, 5), "klm  ");

    CloseWindow();
    EXPECT_TRUE(Same(Snapshot(), before));
    EXPECT_EQ(WhereX(), 7);
    EXPECT_EQ(WhereY(), 9);
    EXPECT_EQ(GetTextAttr(), 0x2A);
    CloseWindow();                             // on an empty stack: nothing
    EXPECT_TRUE(Same(Snapshot(), before));
}

TEST_F(WindowStackTest, SwitchingRearrangesTheWindowsAndKeepsWhatWasWritten) {
    // Three overlapping unframed windows, recognised by their attributes 10h, 20h, 30h.
    OpenWindow(1, 1, 20, 10, 0x10, 0, "", "");
    OpenWindow(5, 3, 25, 12, 0x20, 0, "", "");
    OpenWindow(10, 5, 30, 14, 0x30, 0, "", "");
    struct Probe { int col, row; };
    // Each probe is named after the windows that cover it. Cell four lies in the first three
    // windows but just outside the fourth, which covers columns 11-13 and rows 6-8.
    const Probe all{12, 7}, oneTwo{7, 4}, twoThree{22, 11}, onlyTwo{6, 11}, bare{40, 20}, four{14, 9};
    struct Step {
        const char* name;
        std::function<void()> action;
        int current, top;
        std::vector<std::pair<Probe, uint8_t>> attrs;
    };
    // The steps build on each other and must run in this order. Switching only brings a window to
    // the front and the numbers stay, so CloseWindow still removes the highest number even while
    // window 1 is current. Switching to 0 hides the windows, and what is then written lands on the
    // screen beneath them.
    const Step steps[] = {
        {"stack order", [] {}, 3, 3, {{all, 0x30}, {oneTwo, 0x20}, {twoThree, 0x30}, {bare, 0x07}}},
        {"beyond the top does nothing", [] { SwitchWindow(4); }, 3, 3, {{all, 0x30}, {oneTwo, 0x20}}},
        {"window 1 in front", [] { SwitchWindow(1); }, 1, 3,
         {{all, 0x10}, {oneTwo, 0x10}, {twoThree, 0x30}, {onlyTwo, 0x20}}},
        {"write into window 1 under the others",
         [] {
             GotoXY(12, 7);
             SetTextAttr(0x1E);
             ConsoleWrite("x");
         },
         1, 3, {{all, 0x1E}}},
        {"window 2 in front", [] { SwitchWindow(2); }, 2, 3,
         {{all, 0x20}, {oneTwo, 0x20}, {twoThree, 0x20}, {{2, 2}, 0x10}}},
        {"opening restores stack order first", [] { OpenWindow(11, 6, 13, 8, 0x40, 0, "", ""); }, 4, 4,
         {{all, 0x40}, {four, 0x30}, {oneTwo, 0x20}}},
        {"closing the new window", [] { CloseWindow(); }, 3, 3, {{all, 0x30}, {four, 0x30}}},
        {"window 1 again shows what was written", [] { SwitchWindow(1); }, 1, 3, {{all, 0x1E}}},
        {"closing while window 1 is current closes window 3", [] { CloseWindow(); }, 2, 2,
         {{all, 0x20}, {four, 0x20}, {twoThree, 0x20}, {{28, 13}, 0x07}}},
        {"hidden", [] { SwitchWindow(0); }, 0, 2, {{all, 0x07}, {oneTwo, 0x07}, {{2, 2}, 0x07}}},
        {"write on the bare screen",
         [] {
             GotoXY(12, 7);
             SetTextAttr(0x4E);
             ConsoleWrite("y");
         },
         0, 2, {{all, 0x4E}}},
        {"the windows reappear above it", [] { SwitchWindow(TopWindow()); }, 2, 2,
         {{all, 0x20}, {{2, 2}, 0x10}}},
        {"closing everything shows it", [] { CloseWindow(); CloseWindow(); }, 0, 0, {{all, 0x4E}, {oneTwo, 0x07}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(CurrentWindow(), step.current);
        EXPECT_EQ(TopWindow(), step.top);
        for (const auto& [probe, attr] : step.attrs)
            EXPECT_EQ(s.Attr(probe.col, probe.row), attr) << "at " << probe.col << "," << probe.row;
    }
    // The y written while the windows were hidden is still there, whereas the x written into
    // window 1 went away with that window.
    EXPECT_EQ(s.Char(12, 7), 'y');
}

TEST_F(WindowStackTest, ProgramEndClosesEveryWindow) {
    FillPattern();
    auto before = Snapshot();
    OpenWindow(3, 3, 50, 20, 0x1F, 0x1E, Single, "Eins");
    OpenWindow(10, 10, 70, 24, 0x2F, 0x2E, Single, "Zwei");
    // Puts the lower window in front first, so the end of the program has to clean up a screen
    // that is not in stack order.
    SwitchWindow(1);
    RunTerminationActions();
    EXPECT_EQ(TopWindow(), 0);
    EXPECT_TRUE(Same(Snapshot(), before));
}
