#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "account/account_file.h"
#include "platform/runtime.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
// Builds the bytes of an account file whose bookings are numbered from 1, followed by partial
// stray bytes of 0x5A that belong to no booking.
std::vector<uint8_t> Records(int n, int partial = 0) {
    std::vector<BookingRecord> bookings(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        bookings[static_cast<size_t>(i - 1)].NR = static_cast<int16_t>(i);
        bookings[static_cast<size_t>(i - 1)].VERWENDUNGSZWECK = "Buchung " + std::to_string(i);
    }
    return KonFile(bookings, std::vector<uint8_t>(static_cast<size_t>(partial), 0x5A));
}
}  // namespace

TEST(AccountFile, OpensAnExistingFileWhateverTheCase) {
    Scenario s;
    s.WriteFile("PELTO.KON", Records(2));
    ASSERT_TRUE(OpenAccountFile("pelto.kon"));
    EXPECT_TRUE(AccountFileOpen());
    EXPECT_EQ(AccountFileName(), "PELTO.KON");
    EXPECT_EQ(StandingOrderFileName(AccountFileName()), "PELTO.DAT");
}

TEST(AccountFile, AFailedOpenLeavesNoFileOpen) {
    Scenario s;
    s.WriteFile("A.KON", {});
    mkdir(s.Path("DIR.KON").c_str(), 0755);
    mkfifo(s.Path("PIPE.KON").c_str(), 0644);     // opening it to read would wait for a writer
    struct Case { const char* name; int code; };
    const Case cases[] = {{"MISSING.KON", 2}, {"DIR.KON", 5}, {"nodir/X.KON", 2}, {"PIPE.KON", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An account is opened anew for each case, so that finding none open afterwards proves the
        // failed open closed it.
        ASSERT_TRUE(OpenAccountFile("A.KON"));
        IoStatus st = OpenAccountFile(c.name);
        EXPECT_EQ(st.code, c.code);
        EXPECT_FALSE(AccountFileOpen());
    }
}

TEST(AccountFile, AFileThatCannotBeWrittenIsNotOpened) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
    Scenario s;
    s.WriteFile("RO.KON", Records(1));
    chmod(s.Path("RO.KON").c_str(), 0444);
    EXPECT_EQ(OpenAccountFile("RO.KON").code, 5);
    EXPECT_FALSE(AccountFileOpen());
}

TEST(AccountFile, CreateTruncatesAndOpens) {
    Scenario s;
    // Three records stand in the file beforehand, so the empty file and the count of 0 can only
    // come from truncation.
    s.WriteFile("NEU.KON", Records(3));
    CreateAccountFile("neu.kon");
    EXPECT_TRUE(AccountFileOpen());
    EXPECT_EQ(AccountFileName(), "NEU.KON");
    EXPECT_TRUE(s.ReadFile("NEU.KON").empty());
    EXPECT_EQ(CountAccountRecords(), 0);
    CreateAccountFile("ANDER.KON");
    EXPECT_TRUE(s.FileExists("ANDER.KON"));
    EXPECT_EQ(AccountFileName(), "ANDER.KON");
}

TEST(AccountFile, EraseClosesAndDeletes) {
    Scenario s;
    s.WriteFile("WEG.KON", Records(1));
    ASSERT_TRUE(OpenAccountFile("WEG.KON"));
    EraseAccountFile();
    EXPECT_FALSE(AccountFileOpen());
    EXPECT_FALSE(s.FileExists("WEG.KON"));
}

// The point in the result is the one already in the name, and the case of the rest stays. A name
// shorter than three characters, such as ab, leaves just DAT.
TEST(AccountFile, StandingOrderFileNameReplacesTheLastThreeCharacters) {
    struct Case { const char* account; const char* dat; };
    const Case cases[] = {
        {"X.KON", "X.DAT"}, {"ABC.KON", "ABC.DAT"}, {"pelto.KON", "pelto.DAT"},
        {"C:\\GELD\\HAUS.KON", "C:\\GELD\\HAUS.DAT"}, {"/home/k/konto.kon", "/home/k/konto.DAT"},
        {"ab", "DAT"}, {"", "DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(StandingOrderFileName(c.account), c.dat);
    }
}

TEST(AccountFile, EvaluationsReadWholeRecordsOnly) {
    Scenario s;
    s.WriteFile("K.KON", Records(3, 20));
    ASSERT_TRUE(OpenAccountFile("K.KON"));
    EXPECT_EQ(CountAccountRecords(), 3);
    EXPECT_EQ(ReadAccountRecord(1).VERWENDUNGSZWECK, "Buchung 1");
    EXPECT_EQ(ReadAccountRecord(3).NR, 3);
}

using AccountFileDeathTest = testing::Test;

TEST(AccountFileDeathTest, FailuresEndInARuntimeErrorNamingTheFile) {
    Scenario s;
    s.WriteFile("K.KON", Records(3, 20));
    ASSERT_TRUE(OpenAccountFile("K.KON"));
    SetExitHook(nullptr);
    // Behind the three whole records there are just 20 bytes, too few for a fourth.
    EXPECT_EXIT(ReadAccountRecord(4), testing::ExitedWithCode(100), "Runtime error 100 at ReadAccountRecord\n.*K.KON");
    EXPECT_EXIT(ReadAccountRecord(0), testing::ExitedWithCode(100), "at ReadAccountRecord");
    EXPECT_EXIT(CreateAccountFile("nodir/NEU.KON"), testing::ExitedWithCode(2),
                "Runtime error 002 at CreateAccountFile\n.*nodir/NEU.KON");
    // The first erase succeeds and the second finds no file, hence code 2. The child deletes K.KON
    // on the real disk, so this case stands after those that read it.
    EXPECT_EXIT({ EraseAccountFile(); EraseAccountFile(); }, testing::ExitedWithCode(2), "at EraseAccountFile");
    CloseAccountFile();
    EXPECT_EXIT(CountAccountRecords(), testing::ExitedWithCode(103), "at CountAccountRecords");
}

TEST(AccountFile, ACommandLineNameGetsTheExtensionOnlyOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"Haushalt", "Haushalt.kon"}, {"HAUSHALT.KON", "HAUSHALT.KON"}, {"a.kOn", "a.kOn"},
        {"konto.kon.bak", "konto.kon.bak.kon"}, {".kon", ".kon.kon"},    {"HAUSHALTKON", "HAUSHALTKON.kon"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(AccountFileFor(name), file) << name;
}
