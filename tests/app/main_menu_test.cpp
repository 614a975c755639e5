/*
 * Checks the main menu table both directly and through the running program. Picks are pairs of a
 * bar entry and a line of its pull-down, with 0 for the bar entry itself. The table also decides
 * which entries are tried for a plain return to the menu, so an entry that gains a function drops
 * out of that test by itself.
 */
#include "app/main_menu.h"
#include <gtest/gtest.h>
#include "support/scenario.h"

TEST(MainMenuTable, EveryEvaluationAndTheAccountBookNeedAnOpenAccount) {
    const int picks[][2] = {{2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}};
    Scenario s;
    s.Start();
    s.WaitIdle();
    for (const auto& p : picks) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        s.Pick(p[0], p[1]);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Erst ein Konto w\x84hlen oder Neu anlegen,")) << s.Dump();
        s.Type(" ");
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("Erst ein Konto"));
    }
    // Seven picks give seven warnings, with one tone each.
    EXPECT_EQ(s.Tones().size(), std::size(picks));
}

// Entries whose screens are not there return to the menu at once, on the same entry.
TEST(MainMenuTable, AnEntryWithoutAFunctionReturnsToTheMenu) {
    Scenario s;
    s.WriteFile("KONTO.KON", {});
    // With an account open, the warning about a missing one cannot be what changes the screen.
    s.Start({"KONTO"});
    s.WaitIdle();
    for (int major = 1; major <= 5; ++major) {
        for (int minor = 1; minor <= 6; ++minor) {
            const MainMenuEntry* entry = FindMainMenuEntry(major, minor);
            if (entry == nullptr || entry->Run != nullptr) continue;
            SCOPED_TRACE(entry->Text);
            s.Press(K::Esc);
            s.Press(K::Home);
            s.Press(K::Right, major - 1);
            s.Press(K::Enter);
            s.Press(K::Home);
            s.Press(K::Down, minor - 1);
            s.WaitIdle();
            // Taken with the pull-down open, so a return to the closed bar would show as a
            // difference.
            const std::vector<std::string> highlighted = s.Rows(1, 25);
            s.Press(K::Enter);
            s.WaitIdle();
            EXPECT_EQ(s.Rows(1, 25), highlighted) << s.Dump();
            EXPECT_FALSE(s.Ended());
        }
    }
}

TEST(MainMenuTable, PicksNameTheirEntries) {
    struct Case { int major, minor; const char* text; };
    const Case cases[] = {
        {1, 0, "\\  Kontowahl  "}, {2, 0, "\\  Konten  "}, {2, 4, "L\x94schen "},
        {3, 1, "Abk\x81rzungen"},  {4, 6, "Info    "},     {5, 0, "\\  Quit  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MainMenuEntry* entry = FindMainMenuEntry(c.major, c.minor);
        // ASSERT rather than EXPECT, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->Text, c.text);
    }
    EXPECT_EQ(FindMainMenuEntry(1, 1), nullptr);
    EXPECT_EQ(FindMainMenuEntry(4, 7), nullptr);
    EXPECT_EQ(FindMainMenuEntry(6, 0), nullptr);
    EXPECT_EQ(FindMainMenuEntry(0, 0), nullptr);
}
