/*
 * Drives the pull-down menu, the horizontal choice and the list menu with simulated input and
 * checks both what they draw and what they return. A test starts the menu through Run, feeds it
 * keys, lets WaitIdle settle the screen, and then reads characters and attributes by column and
 * row, or the result once Ended holds. Results count from 1, and 0 stands for no item or for
 * leaving without a choice. The key hook tests share HookCalls, so they clear it before the menu
 * starts and remove the hook at the end.
 */
#include "winkit/menu.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include "app/main_menu.h"
#include "platform/screen.h"
#include "support/scenario.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

namespace {
// A backslash opens a heading and a double one ends the list. No heading here has items, so
// choosing one returns minor 0. The literal is split after \x9A because C is a hex digit and would
// otherwise be read as part of the escape.
const std::vector<std::string> ChoiceBar = {"\\ WEITER ", "\\ ZUR\x9A" "CK ", "\\ VERLASSEN ", "\\\\"};

MenuSettings ChoiceSettings() {
    MenuSettings m;
    m.Col = 22;
    m.Row = 17;
    m.Frame = 1;
    m.Gap = 2;
    m.NormalAttr = 0x4F;
    m.HotAttr = 0x4A;
    m.SelectedAttr = 0x70;
    m.FrameAttr = 0x4F;
    // With this set, Esc or the right button in the bar returns 0, 0; the main menu, by contrast,
    // ignores Esc there.
    m.EscLeaves = true;
    m.RemoveWhenDone = true;
    return m;
}

// Dots in an attribute of their own make untouched cells differ from blanks a menu has drawn, so
// the tests can see where a box ends and whether the covered area came back.
void FillBackground() {
    for (int i = 0; i < ScreenCellCount; ++i) ScreenCells()[i] = Cell{static_cast<uint8_t>('.'), 0x30};
}

using Keys = std::function<void(Scenario&)>;

std::vector<std::tuple<int, int, int>> HookCalls;   // key, major, minor
void RecordHook(KeyPress key, uint8_t major, uint8_t minor) {
    // Recorded before the window opens, so the list keeps the order in which the menu reported its
    // keys.
    HookCalls.emplace_back(key.Code, major, minor);
    if (key == Key::F2) {                  // like the calculator: a window over the menu
        DialogWindow w;
        w.X1 = 20;
        w.Y1 = 4;
        w.X2 = 40;
        w.Y2 = 12;
        w.Border = 1;
        w.Shadow = true;
        OpenDialogWindow(w);
        // Takes the next key for the window itself. The menu waits inside the hook meanwhile, so
        // that key neither moves the menu nor shows up in HookCalls.
        ReadKey();
        CloseDialogWindow();
    }
}
}  // namespace

TEST(PullDownMenu, MainMenuBarLayoutAndColours) {
    Scenario s;
    FillBackground();
    s.Run([] { RunPullDownMenu(MainMenuDefinition(), MainMenuSettings(), 0, 0); });
    s.WaitIdle();
    EXPECT_EQ(s.Text(5, 2, 1), "\xC9");
    EXPECT_EQ(s.Text(75, 2, 1), "\xBB");
    EXPECT_EQ(s.Text(75, 4, 1), "\xBC");
    EXPECT_EQ(s.Text(76, 3, 1), ".");
    EXPECT_EQ(s.Attr(5, 2), 0x1F);
    // The frame takes columns 5 and 75, which leaves 69 columns from 6 to 74. Kontowahl starts
    // after four blanks, in column 10, and Konten 19 characters in, in column 25.
    EXPECT_EQ(s.Text(6, 3, 69),
              "    Kontowahl      Konten      Optionen       Diverses       Quit    ");
    // Major 0 starts on the first heading. Its highlight reaches two blanks beyond the word on
    // either side, columns 8 to 20 for a word in 10 to 18, and also covers the hot letter's
    // colour.
    for (int col = 8; col <= 20; ++col) EXPECT_EQ(s.Attr(col, 3), 0x5E) << col;   // highlighted
    EXPECT_EQ(s.Attr(21, 3), 0x1F);
    EXPECT_EQ(s.Attr(25, 3), 0x1E);        // hot letter K of Konten
    EXPECT_EQ(s.Attr(26, 3), 0x1F);
    EXPECT_EQ(s.Attr(37, 3), 0x1E);        // O, D, Q
    EXPECT_EQ(s.Attr(52, 3), 0x1E);
    EXPECT_EQ(s.Attr(67, 3), 0x1E);
}

TEST(PullDownMenu, DropDownHangsBelowItsHeadingAndRestoresWhatItCovered) {
    Scenario s;
    FillBackground();
    // Minor 0 highlights heading 2 but leaves its drop-down closed, so the rows taken next show
    // the screen before anything hangs over it.
    s.Run([] { RunPullDownMenu(MainMenuDefinition(), MainMenuSettings(), 2, 0); });
    s.WaitIdle();
    const std::vector<std::string> rows5to10 = s.Rows(5, 10);
    s.Press(K::Enter);
    s.WaitIdle();
    // The box starts in column 22, one left of the heading's highlight, so that its inside, from
    // column 23, lines up with the highlight in the bar.
    EXPECT_TRUE(s.ShowsRows(5, {"\xC9" + std::string(10, '\xCD') + "\xBB",
                                "\xBA Neu      \xBA",
                                "\xBA Einlesen \xBA",
                                "\xBA Aendern  \xBA",
                                "\xBA L\x94schen  \xBA",
                                "\xC8" + std::string(10, '\xCD') + "\xBC"}, 22));
    EXPECT_EQ(s.Attr(23, 6), 0x5E);        // the whole line of the highlighted item
    EXPECT_EQ(s.Attr(32, 6), 0x5E);
    EXPECT_EQ(s.Attr(24, 7), 0x1E);        // hot letter E of Einlesen
    EXPECT_EQ(s.Attr(25, 7), 0x1F);
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(s.Rows(5, 10), rows5to10);
    EXPECT_EQ(s.Attr(23, 3), 0x5E);        // Konten still highlighted in the bar
}

TEST(PullDownMenu, KeysMoveOpenAndPick) {
    struct Case {
        const char* Name;
        // Where the menu starts: major 0 means the first heading, and a minor above 0 opens that
        // heading's drop-down at once, on that item.
        int Major, Minor;
        Keys Press;
        int WantMajor, WantMinor;
    };
    // A heading without items is picked directly, with minor 0; one with items first opens on item
    // 1. Moving sideways out of an open drop-down opens the next one, if that heading has items.
    // So from 2, 2 Left only highlights heading 1, a second Left wraps to heading 5, and Return
    // gives 5, 0. After Esc the drop-down is closed: from 2, 3 Right goes to heading 3, the first
    // Return opens it and the second picks 3, 1.
    const Case cases[] = {
        {"Return on a heading without items", 0, 0, [](Scenario& s) { s.Press(K::Enter); }, 1, 0},
        {"Right, Return opens, Down, Return", 0, 0,
         [](Scenario& s) { s.Press(K::Right); s.Press(K::Enter); s.Press(K::Down); s.Press(K::Enter); }, 2, 2},
        {"Left wraps to the last heading", 0, 0, [](Scenario& s) { s.Press(K::Left); s.Press(K::Enter); }, 5, 0},
        {"End, Home", 0, 0, [](Scenario& s) { s.Press(K::End); s.Press(K::Home); s.Press(K::Enter); }, 1, 0},
        {"Down opens, Up wraps to the last item", 2, 0,
         [](Scenario& s) { s.Press(K::Down); s.Press(K::Up); s.Press(K::Enter); }, 2, 4},
        {"Down on a heading without items does nothing", 1, 0,
         [](Scenario& s) { s.Press(K::Down); s.Press(K::Enter); }, 1, 0},
        {"End and Home in a drop-down", 3, 2,
         [](Scenario& s) { s.Press(K::End); s.Press(K::Enter); }, 3, 5},
        {"a hot letter opens a heading, another picks an item", 0, 0, [](Scenario& s) { s.Type("dk"); }, 4, 5},
        {"a hot letter picks a heading without items", 0, 0, [](Scenario& s) { s.Type("Q"); }, 5, 0},
        {"hot letters in drop-downs ignore case", 2, 1, [](Scenario& s) { s.Type("l"); }, 2, 4},
        {"a letter no entry has is ignored", 2, 1,
         [](Scenario& s) { s.Type("z"); s.Press(K::Enter); }, 2, 1},
        {"Right in a drop-down opens the next one", 2, 1,
         [](Scenario& s) { s.Press(K::Right); s.Press(K::Down); s.Press(K::Enter); }, 3, 2},
        {"Right from the last drop-down highlights Quit", 4, 3,
         [](Scenario& s) { s.Press(K::Right); s.Press(K::Enter); }, 5, 0},
        {"Left from a drop-down onto a heading without items", 2, 2,
         [](Scenario& s) { s.Press(K::Left); s.Press(K::Left); s.Press(K::Enter); }, 5, 0},
        {"opens on the given item", 4, 3, [](Scenario& s) { s.Press(K::Enter); }, 4, 3},
        {"an item beyond the list opens on the last", 2, 9, [](Scenario& s) { s.Press(K::Enter); }, 2, 4},
        {"Esc closes the drop-down", 2, 3,
         [](Scenario& s) { s.Press(K::Esc); s.Press(K::Right); s.Press(K::Enter); s.Press(K::Enter); }, 3, 1},
        {"Esc in the bar does nothing", 0, 0,
         [](Scenario& s) { s.Press(K::Esc); s.Press(K::Esc); s.Press(K::Enter); }, 1, 0},
        {"mouse buttons open, close and pick", 2, 0,
         [](Scenario& s) {
             // The left button opens Konten, the right one closes it again, and the movement goes
             // on to heading 3. There the left button opens the list on item 1, moving down
             // reaches item 2, and the last click picks 3, 2.
             s.Press(K::MouseLeft);
             s.Press(K::MouseRight);
             s.Press(K::MouseRightward);
             s.Press(K::MouseLeft);
             s.Press(K::MouseDown);
             s.Press(K::MouseLeft);
         },
         3, 2},
        {"function keys are ignored", 0, 0,
         [](Scenario& s) { s.Press(K::F1); s.Press(K::F2); s.Press(K::Enter); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new Scenario for each case, so that keys or screen contents left by one cannot affect
        // the next.
        Scenario s;
        // No menu returns -1, so a result that was never stored cannot pass for 0, 0.
        MenuPickResult pick{-1, -1};
        s.Run([&] { pick = RunPullDownMenu(MainMenuDefinition(), MainMenuSettings(), c.Major, c.Minor); });
        c.Press(s);
        s.WaitIdle();
        // A menu still waiting has not stored its result; the assertion leaves the whole test
        // here, and the screen dump shows where it stopped.
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_EQ(pick.Major, c.WantMajor);
        EXPECT_EQ(pick.Minor, c.WantMinor);
    }
}

TEST(PullDownMenu, KeyHookSeesEveryKeyWithTheHighlightedEntry) {
    Scenario s;
    FillBackground();
    HookCalls.clear();
    MenuPickResult pick;
    s.Run([&] {
        SetMenuKeyHook(RecordHook);
        pick = RunPullDownMenu(MainMenuDefinition(), MainMenuSettings(), 0, 0);
    });
    s.Press(K::Right);
    s.Press(K::F1);                        // Konten, drop-down closed
    s.Press(K::Enter);
    s.Press(K::F1);                        // on Neu
    s.Press(K::Down);
    s.Press(K::F2);                        // a window over the drop-down, closed by a key
    s.WaitIdle();
    // The corner of the hook's window, which now lies over the bar's lower frame and the open
    // drop-down.
    EXPECT_EQ(s.Text(20, 4, 1), "\xDA");
    s.Press(K::Esc);                       // read by the hook's window, not by the menu
    s.WaitIdle();
    // Closing the window must bring back the drop-down with its highlight, and the background in
    // column 40, where the window had its right border.
    EXPECT_EQ(s.Text(22, 7, 12), "\xBA Einlesen \xBA");
    EXPECT_EQ(s.Attr(23, 7), 0x5E);
    EXPECT_EQ(s.Text(40, 6, 1), ".");
    s.Press(K::Enter);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(pick.Major, 2);
    EXPECT_EQ(pick.Minor, 2);
    // The hook runs before the menu acts on a key, so an entry names the position the key was
    // pressed at: Right is reported on heading 1, and only the F1 after it on heading 2. Minor
    // stays 0 until Return has opened the drop-down. The Esc that closed the window is missing, as
    // the menu never read it.
    const std::vector<std::tuple<int, int, int>> expected = {
        {Key::Right, 1, 0}, {Key::F1, 2, 0}, {Key::Enter, 2, 0}, {Key::F1, 2, 1},
        {Key::Down, 2, 1},  {Key::F2, 2, 2}, {Key::Enter, 2, 2}};
    EXPECT_EQ(HookCalls, expected);
    SetMenuKeyHook(nullptr);
}

TEST(PullDownMenu, ChoiceBarLayoutEscAndRemoval) {
    Scenario s;
    FillBackground();
    const std::vector<std::string> before = s.Rows(17, 19);
    HookCalls.clear();
    MenuPickResult pick{-1, -1};
    s.Run([&] {
        SetMenuKeyHook(RecordHook);
        pick = RunPullDownMenu(ChoiceBar, ChoiceSettings(), 2, 0);
    });
    s.WaitIdle();
    EXPECT_EQ(s.Text(22, 17, 1), "\xDA");
    // The headings are 8, 8 and 11 wide, and a gap of 2 stands before, between and after them: 27
    // + 8 = 35 columns inside, so the right frame falls on 22 + 36 = 58.
    EXPECT_EQ(s.Text(58, 17, 1), "\xBF");
    EXPECT_EQ(s.Text(59, 18, 1), ".");
    EXPECT_EQ(s.Text(23, 18, 35), "   WEITER    ZUR\x9A" "CK    VERLASSEN   ");
    EXPECT_EQ(s.Attr(26, 18), 0x4A);       // W
    EXPECT_EQ(s.Attr(27, 18), 0x4F);
    EXPECT_EQ(s.Attr(35, 18), 0x70);       // ZURÜCK preselected
    EXPECT_EQ(s.Attr(46, 18), 0x4A);       // V
    s.Press(K::F1);
    s.Press(K::Right);
    s.Press(K::F1);
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(pick.Major, 0);
    EXPECT_EQ(pick.Minor, 0);
    const std::vector<std::tuple<int, int, int>> expected = {
        {Key::F1, 2, 0}, {Key::Right, 2, 0}, {Key::F1, 3, 0}, {Key::Esc, 3, 0}};
    EXPECT_EQ(HookCalls, expected);
    // Leaving with Esc removes the bar as well, since RemoveWhenDone is set.
    EXPECT_EQ(s.Rows(17, 19), before);
    SetMenuKeyHook(nullptr);
}

TEST(PullDownMenu, ChoiceBarHotLettersAndRightButton) {
    struct Case {
        const char* Name;
        Keys Press;
        // The major number only; 0 means the bar was left without a choice.
        int Want;
    };
    const Case cases[] = {
        {"W", [](Scenario& s) { s.Type("w"); }, 1},
        {"Z", [](Scenario& s) { s.Type("Z"); }, 2},
        {"V", [](Scenario& s) { s.Type("v"); }, 3},
        {"Return on the preselected", [](Scenario& s) { s.Press(K::Enter); }, 2},
        {"right button leaves", [](Scenario& s) { s.Press(K::MouseRight); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        MenuPickResult pick{-1, -1};
        s.Run([&] { pick = RunPullDownMenu(ChoiceBar, ChoiceSettings(), 2, 0); });
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(pick.Major, c.Want);
        EXPECT_EQ(pick.Minor, 0);
    }
}

TEST(HorizontalChoice, DrawsTheItemsWhereTheyStandAndInvertsTheHighlight) {
    // Blanks separate the items and an underscore stands for a blank inside one. The columns
    // follow from the offsets in the string: 21 + 2 = 23, 21 + 15 = 36 and 21 + 37 = 58.
    const std::string items = "  Von_-_Bis    Ab_Datensatznummer    Alles  ";
    EXPECT_EQ(ChoiceItems(items), (std::vector<std::string>{"Von - Bis", "Ab Datensatznummer", "Alles"}));
    EXPECT_EQ(ChoiceColumns(21, items), (std::vector<int>{23, 36, 58}));
    Scenario s;
    s.Run([&] { HorizontalChoice(21, 15, items, 2); });
    s.WaitIdle();
    EXPECT_EQ(s.Text(21, 15, 44), "  Von - Bis    Ab Datensatznummer    Alles  ");
    EXPECT_EQ(s.Attr(21, 15), 0x4F);
    EXPECT_EQ(s.Attr(23, 15), 0x4F);
    // The highlight covers the 18 characters of the item, columns 36 to 53, and nothing of the
    // blanks around it. 0x4F inverts to 0x74: background 4 becomes the foreground, and foreground
    // F without its high bit becomes background 7.
    EXPECT_EQ(s.Attr(36, 15), 0x74);
    EXPECT_EQ(s.Attr(53, 15), 0x74);
    EXPECT_EQ(s.Attr(54, 15), 0x4F);
}

TEST(HorizontalChoice, KeysMoveTakeAndCancel) {
    struct Case {
        const char* Name;
        int Preselect;
        Keys Press;
        int Want;
    };
    // A letter both moves and takes, without Return. The search begins behind the highlight, so A
    // from item 2 (Ab Datensatznummer) finds item 3 (Alles), and v from item 3 wraps round to item
    // 1. A preselection beyond the list falls back to the first item.
    const Case cases[] = {
        {"Return takes the preselected", 1, [](Scenario& s) { s.Press(K::Enter); }, 1},
        {"Right", 1, [](Scenario& s) { s.Press(K::Right); s.Press(K::Enter); }, 2},
        {"Left wraps", 1, [](Scenario& s) { s.Press(K::Left); s.Press(K::Enter); }, 3},
        {"Right wraps", 3, [](Scenario& s) { s.Press(K::Right); s.Press(K::Enter); }, 1},
        {"End, Home", 2, [](Scenario& s) { s.Press(K::End); s.Press(K::Home); s.Press(K::Enter); }, 1},
        {"a letter takes the next item with it", 1, [](Scenario& s) { s.Type("a"); }, 2},
        {"a letter searches on from the highlight", 2, [](Scenario& s) { s.Type("A"); }, 3},
        {"a letter wraps round", 3, [](Scenario& s) { s.Type("v"); }, 1},
        {"Esc", 2, [](Scenario& s) { s.Press(K::Esc); }, 0},
        {"right button", 2, [](Scenario& s) { s.Press(K::MouseRight); }, 0},
        {"left button", 2, [](Scenario& s) { s.Press(K::MouseLeft); }, 2},
        {"preselect out of range", 7, [](Scenario& s) { s.Press(K::Enter); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        // 0 is a real answer here, for a cancelled choice, so the start value has to be another
        // one.
        int got = -1;
        s.Run([&] { got = HorizontalChoice(21, 15, "  Von_-_Bis    Ab_Datensatznummer    Alles  ", c.Preselect); });
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(got, c.Want);
    }
}

namespace {
ListMenuSettings MonthList(int preselect) {
    ListMenuSettings m;
    m.Heading = "PELTO.KON";
    // Numbered down the columns: January to April fill the first, May to August the second. The
    // longest, September with its two leading blanks, sets the column width of 11.
    m.Items = {"  Januar", "  Februar", "  M\x84rz",   "  April",   "  Mai",      "  Juni",
               "  Juli",   "  August",  "  September", "  Oktober", "  November", "  Dezember"};
    m.TopRow = 12;
    m.Margin = 5;
    m.NormalAttr = 0x47;
    m.SelectedAttr = 0x3F;
    m.Preselect = preselect;
    return m;
}
}  // namespace

TEST(ListMenu, ThreeColumnsOfFourCentredBelowTheHeading) {
    Scenario s;
    FillBackground();
    std::vector<std::string> before;
    for (int row = 12; row <= 19; ++row) before.push_back(s.Row(row));
    s.Run([] { RunListMenu(MonthList(4)); });
    s.WaitIdle();
    // 11-character items, 2 between columns, margins of 5: a box of 49 from column 16.
    EXPECT_EQ(s.Text(16, 12, 1), "\xC9");
    EXPECT_EQ(s.Text(64, 19, 1), "\xBC");
    EXPECT_EQ(s.Text(15, 15, 1), ".");
    EXPECT_EQ(s.Text(65, 15, 1), ".");
    // The heading with a blank on either side is 11 wide and sits centred in the top frame: 16 +
    // (49 - 11) / 2 = 35.
    EXPECT_EQ(s.Text(35, 12, 11), " PELTO.KON ");
    // An empty line separates the frame from the items, which take rows 14 to 17.
    EXPECT_EQ(s.Text(17, 13, 47), std::string(47, ' '));
    EXPECT_EQ(s.Text(17, 14, 47), "       Januar       Mai          September     ");
    EXPECT_EQ(s.Text(17, 17, 47), "       April        August       Dezember      ");
    EXPECT_EQ(s.Attr(22, 17), 0x3F);       // April highlighted over the column's width
    EXPECT_EQ(s.Attr(32, 17), 0x3F);
    EXPECT_EQ(s.Attr(33, 17), 0x47);
    EXPECT_EQ(s.Attr(22, 14), 0x47);
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    for (int row = 12; row <= 19; ++row) EXPECT_EQ(s.Row(row), before[static_cast<size_t>(row - 12)]) << row;
}

TEST(ListMenu, ArrowsMoveWithinAndAcrossColumns) {
    struct Case {
        const char* Name;
        int Items, Preselect;
        Keys Press;
        int Want;
    };
    // Up and Down stay within a column, so Down from 4 gives 1 and not 5, while Left and Right
    // move by a column of 4 and wrap: Left from 4 gives 12. With 10 items the last column holds
    // only 9 and 10, so Right from 8 stops at 10.
    const Case cases[] = {
        {"Return", 12, 4, [](Scenario& s) { s.Press(K::Enter); }, 4},
        {"Down wraps within the column", 12, 4, [](Scenario& s) { s.Press(K::Down); s.Press(K::Enter); }, 1},
        {"Up", 12, 4, [](Scenario& s) { s.Press(K::Up); s.Press(K::Enter); }, 3},
        {"Right", 12, 4, [](Scenario& s) { s.Press(K::Right); s.Press(K::Enter); }, 8},
        {"Left wraps across", 12, 4, [](Scenario& s) { s.Press(K::Left); s.Press(K::Enter); }, 12},
        {"Home, End", 12, 6, [](Scenario& s) { s.Press(K::Home); s.Press(K::Enter); }, 1},
        {"End", 12, 6, [](Scenario& s) { s.Press(K::End); s.Press(K::Enter); }, 12},
        {"mouse", 12, 1, [](Scenario& s) { s.Press(K::MouseDown); s.Press(K::MouseRightward); s.Press(K::MouseLeft); }, 6},
        {"a short last column", 10, 4,
         [](Scenario& s) { s.Press(K::Right); s.Press(K::Right); s.Press(K::Enter); }, 10},
        {"preselect out of range", 12, 13, [](Scenario& s) { s.Press(K::Enter); }, 1},
        {"Esc", 12, 4, [](Scenario& s) { s.Press(K::Esc); }, 0},
        {"right button", 12, 4, [](Scenario& s) { s.Press(K::MouseRight); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        ListMenuSettings settings = MonthList(c.Preselect);
        // Cuts the months off at the end; 10 leaves out November and December.
        settings.Items.resize(static_cast<size_t>(c.Items));
        int got = -1;
        s.Run([&] { got = RunListMenu(settings); });
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(got, c.Want);
    }
}
