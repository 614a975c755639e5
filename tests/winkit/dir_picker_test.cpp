/*
 * Drives the file picker with scripted keys and mouse buttons in a scenario's own directory and
 * checks the mask matching, the list on the screen and the result. PickFile shows the directories
 * first, then the files that fit the mask, and stays open while the user moves the bar or changes
 * directory. It returns status 0 with the full path of the chosen file, or 1 with an empty path
 * when cancelled. Because it blocks, it runs through Scenario::Run, and the tests call WaitIdle
 * before they read the screen.
 */
#include "winkit/dir_picker.h"
#include <gtest/gtest.h>
#include <utime.h>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "platform/screen.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {
void Touch(const Scenario& s, const std::string& name, size_t bytes) {
    s.WriteFile(name, std::vector<uint8_t>(bytes, 'x'));
    struct tm tm {};
    // struct tm counts years from 1900 and months from 0, so 95 and 3 mean April 1995.
    tm.tm_year = 95;
    tm.tm_mon = 3;
    tm.tm_mday = 15;
    tm.tm_hour = 6;
    tm.tm_min = 10;
    // A negative value lets mktime work out whether summer time applies, so the list shows 06:10
    // in the local time zone.
    tm.tm_isdst = -1;
    struct utimbuf times {};
    times.actime = times.modtime = mktime(&tm);
    // Has to follow the write, which would set the modification time to now.
    utime(s.Path(name).c_str(), &times);
}

// The names on the list rows (10 to 20 with the box at row 7), blanks trimmed.
std::vector<std::string> ListedNames(const Scenario& s, int firstRow = 10, int rows = 11) {
    std::vector<std::string> names;
    for (int row = firstRow; row < firstRow + rows; ++row) {
        std::string name = s.Text(17, row, 22);
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
        // string is erased and the row is left out.
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string Cwd() { return fs::current_path().string(); }
}  // namespace

TEST(DirPicker, MatchesMasksTheDosWay) {
    struct Case {
        const char* Name;
        const char* Mask;
        bool Want;
    };
    const Case cases[] = {
        {"PELTO.KON", "*.kon", true},   {"pelto.kon", "*.KON", true},  {"PELTO.KONX", "*.kon", false},
        {"NOTES.TXT", "*.kon", false},  {".kon", "*.kon", true},       {"README", "*.*", true},
        {"A.B", "*.*", true},           {"ABC.D", "?BC.*", true},      {"AB", "???", false},
        {"ABC", "A*C", true},           {"AXXC", "A*C", true},         {"AXXD", "A*C", false},
        {"\x84RGER.KON", "\x8E*", true},  {"anything", "", true},      {"KONTO", "*.kon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " / " + c.Mask);
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Want);
    }
}

TEST(DirPicker, ListsDirectoriesFirstThenMatchingFilesWithSizeDateAndTime) {
    Scenario s;
    Touch(s, "PELTO.KON", 106);
    Touch(s, "alpha.kon", 53);
    Touch(s, "notes.txt", 5);
    Touch(s, ".hidden.kon", 5);
    fs::create_directory(s.Path("Zeta"));
    fs::create_directory(s.Path("archiv"));
    for (int i = 0; i < ScreenCellCount; ++i) ScreenCells()[i] = Cell{'.', 0x30};
    std::vector<std::string> before;
    // The box takes rows 7 to 21 and its shadow row 22; these rows must read the same again after
    // the picker has closed.
    for (int row = 7; row <= 22; ++row) before.push_back(s.Row(row));
    PickResult result;
    s.Run([&] { result = PickFile("*.kon"); });
    s.WaitIdle();
    EXPECT_NE(s.Row(7).find(" \xAF " + Cwd() + " \xAE "), std::string::npos) << s.Dump();
    EXPECT_EQ(s.Text(15, 7, 1), "\xC9");
    EXPECT_EQ(s.Text(66, 21, 1), "\xBC");
    EXPECT_NE(s.Row(8).find("Maske: *.kon"), std::string::npos);
    // Both groups are sorted without regard to case, so archiv comes before Zeta and alpha.kon
    // before PELTO.KON. The mask drops notes.txt, and .hidden.kon is left out although its ending
    // fits.
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"..", "archiv", "Zeta", "alpha.kon", "PELTO.KON"}));
    EXPECT_EQ(s.Text(40, 11, 10), "     <DIR>");
    EXPECT_EQ(s.Text(40, 14, 10), "       106");
    EXPECT_EQ(s.Text(51, 14, 8), "15.04.95");
    EXPECT_EQ(s.Text(60, 14, 5), "06:10");
    EXPECT_EQ(s.Attr(17, 10), 0x30);       // the bar starts on ".."
    EXPECT_NE(s.Attr(17, 11), 0x30);
    EXPECT_EQ(s.Attr(67, 12), 0x08);       // shadow

    // From ".." in row 10 four steps down lead to PELTO.KON in row 14.
    s.Press(K::Down, 4);
    s.Press(K::Enter);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Path, Cwd() + "/PELTO.KON");
    for (int row = 7; row <= 22; ++row) EXPECT_EQ(s.Row(row), before[static_cast<size_t>(row - 7)]) << row;
}

TEST(DirPicker, EntersADirectoryAndComesBackOnTheOneItLeft) {
    Scenario s;
    fs::create_directory(s.Path("sub"));
    fs::create_directory(s.Path("zz"));
    Touch(s, "sub/INNER.KON", 10);
    PickResult result;
    s.Run([&] { result = PickFile("*.kon"); });
    s.Press(K::Down);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_NE(s.Row(7).find(Cwd() + "/sub \xAE"), std::string::npos) << s.Dump();
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"..", "INNER.KON"}));
    s.Press(K::Enter);                     // ".." goes up again
    s.WaitIdle();
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"..", "sub", "zz"}));
    // Row 10 holds "..", so row 11 is sub, the directory just left, and not the top of the list.
    EXPECT_EQ(s.Attr(17, 11), 0x30);       // on "sub"
    s.Press(K::Enter);
    // The bar starts on ".." again; a mouse movement down works like Down and the left button like
    // Enter.
    s.Press(K::MouseDown);
    s.Press(K::MouseLeft);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Path, Cwd() + "/sub/INNER.KON");
    EXPECT_EQ(Cwd(), s.Dir());             // the working directory stays
}

TEST(DirPicker, KeysMoveJumpScrollAndCancel) {
    struct Case {
        const char* Name;
        std::function<void(Scenario&)> Press;
        int WantStatus;
        std::string WantName;
    };
    // The list is "..", a1, b1, b2, c1, d1, e1 with three rows visible. PgDn therefore moves from
    // entry 0 to entry 3, b2. Typing b four times visits b1, b2, b1 and b2, and a capital counts
    // as the same letter. The cases for Up and PgUp press Down afterwards, because reaching a1
    // proves that the bar had stopped on "..".
    const Case cases[] = {
        {"a letter jumps to the next name with it", [](Scenario& s) { s.Type("b"); s.Press(K::Enter); }, 0, "b1.kon"},
        {"the same letter goes on", [](Scenario& s) { s.Type("bb"); s.Press(K::Enter); }, 0, "b2.kon"},
        {"and wraps round", [](Scenario& s) { s.Type("bbbB"); s.Press(K::Enter); }, 0, "b2.kon"},
        {"End", [](Scenario& s) { s.Press(K::End); s.Press(K::Enter); }, 0, "e1.kon"},
        {"PgDn by the list height", [](Scenario& s) { s.Press(K::PgDn); s.Press(K::Enter); }, 0, "b2.kon"},
        {"PgUp stops at the top", [](Scenario& s) { s.Press(K::End); s.Press(K::PgUp, 3); s.Press(K::Down); s.Press(K::Enter); }, 0, "a1.kon"},
        {"Up stops at the top", [](Scenario& s) { s.Press(K::Up); s.Press(K::Down); s.Press(K::Enter); }, 0, "a1.kon"},
        {"Esc", [](Scenario& s) { s.Press(K::Down); s.Press(K::Esc); }, 1, ""},
        {"right button", [](Scenario& s) { s.Press(K::MouseRight); }, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scenario s;
        for (const char* name : {"a1.kon", "b1.kon", "b2.kon", "c1.kon", "d1.kon", "e1.kon"}) Touch(s, name, 1);
        PickResult result;
        s.Run([&] { result = PickFile("*.kon", 5, 3); });
        // The presses come after Run, when PickFile is the one to read them.
        c.Press(s);
        s.WaitIdle();
        ASSERT_TRUE(s.Ended()) << s.Dump();
        EXPECT_EQ(result.Status, c.WantStatus);
        EXPECT_EQ(result.Path, c.WantName.empty() ? std::string() : Cwd() + "/" + c.WantName);
    }
}

TEST(DirPicker, ScrollsTheListUnderTheBar) {
    Scenario s;
    for (const char* name : {"a1.kon", "b1.kon", "b2.kon", "c1.kon", "d1.kon"}) Touch(s, name, 1);
    // Box in row 5 with a list three rows high, so the names start in row 8, three below the top
    // border, as rows 7 and 10 do by default.
    s.Run([] { PickFile("*.kon", 5, 3); });
    s.WaitIdle();
    EXPECT_EQ(ListedNames(s, 8, 3), (std::vector<std::string>{"..", "a1.kon", "b1.kon"}));
    s.Press(K::Down, 4);
    s.WaitIdle();
    // The bar is now on entry 4, c1. The list has scrolled just far enough to show it in the last
    // row, row 10.
    EXPECT_EQ(ListedNames(s, 8, 3), (std::vector<std::string>{"b1.kon", "b2.kon", "c1.kon"}));
    EXPECT_EQ(s.Attr(17, 10), 0x30);
    s.Press(K::Home);
    s.WaitIdle();
    EXPECT_EQ(ListedNames(s, 8, 3), (std::vector<std::string>{"..", "a1.kon", "b1.kon"}));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_TRUE(s.Ended());
}

TEST(DirPicker, ADirectoryThatCannotBeReadOffersOnlyTheWayUp) {
    Scenario s;
    fs::create_directory(s.Path("gone"));
    PickResult result;
    s.Run([&] { result = PickFile("*.kon"); });
    // The picker must have read the list before the directory is removed; otherwise gone would not
    // be on it to be entered.
    s.WaitIdle();
    fs::remove(s.Path("gone"));            // vanishes while it is on the list
    s.Press(K::Down);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_NE(s.Row(7).find("/gone \xAE"), std::string::npos) << s.Dump();
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{".."}));
    // Going up works although the directory being left no longer exists.
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_NE(s.Row(7).find(Cwd() + " \xAE"), std::string::npos) << s.Dump();
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(result.Status, 1);
}
