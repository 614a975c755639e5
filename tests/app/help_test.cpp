/*
 * Drives the running program through key presses and reads the help screens, the calculator and
 * the menu back from the screen. The tests queue keys and call WaitIdle before they look, because
 * the program has to work off the input first. Highlight moves the menu to a wanted entry, F1
 * opens its help, and Esc or the right mouse button closes it. One test compares with the
 * HelpScreens table and another with texts written out here, so both the assignment and the
 * wording are covered.
 */
#include <gtest/gtest.h>
#include "app/help.h"
#include "app/help_texts.h"
#include "app/main_loop.h"
#include "support/scenario.h"

namespace {
// Highlights (major, minor) in the main menu as a user would, from any state of the bar.
void Highlight(Scenario& s, int major, int minor) {
    // Esc closes a pull-down that may be open and Home gives a fixed start, so major 4 is three
    // steps to the right whatever was highlighted before.
    s.Press(K::Esc);
    s.Press(K::Home);
    s.Press(K::Right, major - 1);
    // Minor 0 stands for the bar entry itself, with its pull-down left closed.
    if (minor > 0) {
        s.Press(K::Enter);
        s.Press(K::Home);
        s.Press(K::Down, minor - 1);
    }
}

// Skips the first two bytes of the title; a title shorter than that would throw.
std::string TitleOnTop(const HelpScreen& screen) { return std::string(screen.Title).substr(2); }
}  // namespace

TEST(Help, F1ShowsTheScreenOfEveryHighlightedEntry) {
    // Pair i belongs to HelpScreens[i], so a screen added or moved in that table needs the same
    // change here.
    const int pairs[HelpScreenCount][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}, {2, 2}, {2, 3},
                                           {2, 4}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 1},
                                           {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}};
    Scenario s;
    s.Start();
    s.WaitIdle();
    for (int i = 0; i < HelpScreenCount; ++i) {
        const HelpScreen& screen = HelpScreens[i];
        SCOPED_TRACE(screen.Title);
        Highlight(s, pairs[i][0], pairs[i][1]);
        s.Press(K::F1);
        s.WaitIdle();
        std::string title = TitleOnTop(screen);
        EXPECT_NE(s.Row(6).find(title), std::string::npos) << s.Dump();
        EXPECT_EQ(s.Attr(4, 8), 0x5E);
        for (const HelpLine& line : screen.Lines) {
            // Row 0 marks a line of the table that is not used.
            if (line.Row == 0) continue;
            EXPECT_EQ(s.Text(5, line.Row, static_cast<int>(std::string(line.Text).size())), line.Text);
            EXPECT_EQ(s.Attr(5, line.Row), 0x5F);
        }
        s.Press(K::Enter);                 // does nothing inside a help screen
        s.Press(K::MouseLeft);
        s.WaitIdle();
        EXPECT_NE(s.Row(6).find(title), std::string::npos);
        // Takes turns between the two ways out: even screens close by the right button, odd ones
        // by Esc.
        s.Press(i % 2 ? K::Esc : K::MouseRight);
        s.WaitIdle();
        EXPECT_EQ(s.Row(6).find(title), std::string::npos);
    }
}

TEST(Help, QuitHasNoHelpAndTheMenuKeepsItsHighlight) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    Highlight(s, 5, 0);
    s.WaitIdle();
    std::string bar = s.Row(3);
    s.Press(K::F1);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("HILFE"));
    Highlight(s, 4, 4);
    s.WaitIdle();
    const std::vector<std::string> menu = s.Rows(2, 12);
    s.Press(K::F1);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("HILFE EDITOR"));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(s.Rows(2, 12), menu);
}

TEST(Help, F2OpensTheCalculatorAtZero) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    s.Press(K::F2);
    s.WaitIdle();
    // Thirteen cells: the number right-aligned in eleven, then a blank and the equals sign.
    EXPECT_EQ(s.Text(27, 11, 13), "          0 =");
    s.Type("12*3=");
    s.WaitIdle();
    EXPECT_EQ(s.Text(27, 11, 13), "         36 =");
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("36 ="));
    EXPECT_EQ(CalcResult().Value(), 36.0);
}

TEST(Help, WorksInTheChoiceBar) {
    Scenario s;
    s.WriteFile("PELTO.KON", {});
    s.Start();
    s.WaitIdle();
    // PELTO.KON exists, so creating pelto brings up the question whose choice bar is tested; the
    // name matches although its case differs.
    s.Pick(2, 1);
    s.Type("pelto\r");
    s.WaitIdle();
    ASSERT_TRUE(s.AnyRowContains("Die Datei existiert schon")) << s.Dump();
    struct Case { K move; const char* title; };
    // Each move starts from where the last case left the bar, so the order matters. The blank
    // after KONTEN keeps titles such as HILFE KONTEN-NEU from matching.
    const Case cases[] = {{K::Home, "HILFE KONTOWAHL"}, {K::Right, "HILFE KONTEN "},
                          {K::Right, "HILFE OPTIONEN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        s.Press(c.move);
        s.Press(K::F1);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains(c.title)) << s.Dump();
        s.Press(K::Esc);
        s.WaitIdle();
    }
    s.Press(K::F2);
    s.WaitIdle();
    EXPECT_EQ(s.Text(27, 11, 13), "          0 =");
}

// The texts as the user reads them, written out here rather than taken from the table, so a
// changed letter or a screen moved to another entry shows.
TEST(Help, ScreensAsTheUserReadsThem) {
    struct Case { int major, minor; const char* title; int row; const char* text; };
    // The texts are compared letter for letter, so a change to their wording in the table has to
    // be repeated here.
    const Case cases[] = {
        {1, 0, " » HILFE KONTOWAHL « ", 8,
         "Sie müssen ein Konto auswählen oder ein Konto neu anlegen, damit Sie   "},
        {2, 1, " » HILFE KONTEN-NEU « ", 12,
         "weiter so werden alle bestehenden DATEN GELÖSHT. Sie sollten sich"},
        {2, 3, " » HILFE KONTEN-ÄNDERN « ", 21,
         "ALT+E (Übernahme für Einnahmen), ALT+A (Übernahme für Ausagben)"},
        {3, 4, " » HILFE DRUCKEN « ", 11,
         "1. Sie wählen \"Von-Bis\", dann wird nur der gewählte Bereich gedruckt."},
        {4, 1, " » HILFE RECHNER « ", 14, "= oder Return        Ist-gleich-Zeichene "},
        {4, 3, " » HILFE OS-SHELL « ", 8,
         "Hier können Sie auf die DOS-Ebene ohne das Programm verlassen zu müssen."},
    };
    Scenario s;
    s.Start();
    s.WaitIdle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Highlight(s, c.major, c.minor);
        s.Press(K::F1);
        s.WaitIdle();
        EXPECT_NE(s.Row(6).find(Cp(c.title)), std::string::npos) << s.Dump();
        // Cp turns the source text into the screen's code page, one byte per character, so its
        // size is also the number of cells to read.
        std::string text = Cp(c.text);
        EXPECT_EQ(s.Text(5, c.row, static_cast<int>(text.size())), text);
        s.Type("\x86");                    // a typed å is not the right button
        s.WaitIdle();
        EXPECT_NE(s.Row(6).find(Cp(c.title)), std::string::npos);
        s.Press(K::F1);                    // no second screen, no calculator
        s.Press(K::F2);
        s.WaitIdle();
        EXPECT_NE(s.Row(6).find(Cp(c.title)), std::string::npos);
        EXPECT_FALSE(s.AnyRowContains("0 ="));
        s.Press(K::Esc);
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("HILFE"));
    }
}

TEST(Help, TypedCharactersWithTheFunctionKeysCodesAreNoHotkeys) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    s.Type("\xBB\xBC");                    // ╗ ╝ share the codes of F1 and F2
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("HILFE"));
    EXPECT_FALSE(s.AnyRowContains("0 ="));
}
