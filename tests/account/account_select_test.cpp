#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include "account/account_select.h"
#include "account/current_account.h"
#include "support/scenario.h"
#include "ui/dialogs.h"

namespace fs = std::filesystem;

namespace {
// A standing order file of zero bytes, of which the tests check just whether it survives.
const std::vector<uint8_t> Dat(9240, 0);
}

// The extension has to be exactly kon behind a point in the last part of the path: KON has no
// point, A.KONTO goes on after it, and in dir.kon/FILE it belongs to the directory.
TEST(IsAccountFile, TakesTheExtensionWithoutRegardToCase) {
    struct Case { const char* name; bool account; };
    const Case cases[] = {{"PELTO.KON", true},  {"/a/b/pelto.kon", true}, {"X.Kon", true},
                          {"NOTIZ.TXT", false}, {"KON", false},           {"A.KONTO", false},
                          {"dir.kon/FILE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAccountFile(c.name), c.account);
    }
}

TEST(ChooseAccount, PicksAnAccountOrRefusesAnotherFile) {
    Scenario s;
    s.WriteFile("PELTO.KON", {});
    s.WriteFile("NOTIZ.TXT", {'x'});
    s.Start();
    s.WaitIdle();
    s.Pick(1, 0);
    s.WaitIdle();
    s.Type("P\r");
    s.WaitIdle();
    EXPECT_TRUE(AccountIsOpen());
    EXPECT_EQ(ShownAccountName(), "PELTO.KON");

    SetPickerMask("*.*");                  // the picker otherwise lists accounts only
    s.Pick(1, 0);
    s.WaitIdle();
    s.Type("N\r");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Diese Datei ist kein Konto")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("Konten-Dateien haben die Endung \".kon\" z.B. Pelto.Kon"));
    EXPECT_TRUE(s.AnyRowContains(" \xAF NOTIZ.TXT \xAE "));
    EXPECT_TRUE(s.Tones().empty());
    s.Type(" ");
    s.WaitIdle();
    EXPECT_FALSE(AccountIsOpen());

    s.Pick(1, 0);                          // cancelled: unchanged
    s.WaitIdle();
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(AccountIsOpen());
    EXPECT_EQ(ShownAccountName(), "NOTIZ.TXT");
}

TEST(NewAccountName, EmptyNameAsksAgainAndEscCreatesNothing) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    s.Pick(2, 1);
    s.Type("\r");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(" \xAF Name eingeben \xAE "));
    EXPECT_TRUE(s.AnyRowContains(" Dateiname ==>    "));
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("Name eingeben"));
    EXPECT_FALSE(AccountIsOpen());
    EXPECT_EQ(ChoicePick(), 0);
}

TEST(NewAccountName, CreatesTheFileInCapitals) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    s.Pick(2, 1);
    s.Type("pelto\r");
    s.WaitIdle();
    EXPECT_TRUE(s.FileExists("PELTO.KON"));
    EXPECT_TRUE(AccountIsOpen());
    // The account keeps the name as typed with .KON added; the capitals apply to the file on disk.
    EXPECT_EQ(AccountName(), "pelto.KON");
    EXPECT_TRUE(s.AnyRowContains(" \xAF pelto.KON \xAE ")) << s.Dump();
}

TEST(NewAccountName, ExistingFileOffersEachBranch) {
    // The expected state after the keys: the size of the old 53-byte account, whether its .DAT is
    // still there, and whether an account is open.
    struct Case { const char* name; std::vector<K> keys; size_t konSize; bool datKept; bool open; };
    const Case cases[] = {
        {"ZURUECK asks again", {K::Enter}, 53, true, false},
        {"VERLASSEN keeps the old account", {K::Right, K::Enter}, 53, true, false},
        {"Esc counts as VERLASSEN", {K::Esc}, 53, true, false},
        {"WEITER empties it and drops the .DAT", {K::Home, K::Enter}, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("PELTO.KON", std::vector<uint8_t>(53, 1));
        s.WriteFile("PELTO.DAT", Dat);
        s.Start();
        s.WaitIdle();
        s.Pick(2, 1);
        s.Type("pelto\r");
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains("Die Datei existiert schon"));
        EXPECT_TRUE(s.AnyRowContains("Wenn Sie weitermachen werden alte Daten zerst\x94rt"));
        EXPECT_EQ(s.Tones(), std::vector<int>{200});
        for (K k : c.keys) s.Press(k);
        s.WaitIdle();
        // Of the cases, just ZURUECK is a single Enter. It leads back to the name prompt, which
        // must be left with Esc before the files are compared.
        if (c.keys.size() == 1 && c.keys[0] == K::Enter) {
            EXPECT_TRUE(s.AnyRowContains("Name eingeben")) << s.Dump();
            s.Press(K::Esc);
            s.WaitIdle();
        }
        EXPECT_EQ(s.ReadFile("PELTO.KON").size(), c.konSize);
        EXPECT_EQ(s.FileExists("PELTO.DAT"), c.datKept);
        EXPECT_EQ(AccountIsOpen(), c.open);
    }
}

TEST(DeleteAccountFile, DeletesWithItsStandingOrdersOrKeepsTheName) {
    Scenario s;
    s.WriteFile("PELTO.KON", {});
    s.WriteFile("PELTO.DAT", Dat);
    s.WriteFile("ALT.KON", {});
    // The argument has no extension; the program adds .kon in small letters, as the name checked
    // further down shows, and still finds PELTO.KON.
    s.Start({"PELTO"});
    s.WaitIdle();
    ASSERT_TRUE(AccountIsOpen());

    s.Pick(2, 4);
    s.Type("A\r");
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp(" Wollen Sie die Datei wirklich löschen ? "))) << s.Dump();
    s.Press(K::Esc);                       // Esc on the confirmation
    s.WaitIdle();
    EXPECT_TRUE(s.FileExists("ALT.KON"));
    EXPECT_EQ(AccountName(), "PELTO.kon");
    EXPECT_TRUE(AccountIsOpen());

    s.Pick(2, 4);
    s.Type("A\r");
    s.WaitIdle();
    s.Press(K::Home);
    s.Press(K::Enter);                     // WEITER: an unrelated file
    s.WaitIdle();
    EXPECT_FALSE(s.FileExists("ALT.KON"));
    EXPECT_TRUE(s.FileExists("PELTO.KON"));
    // Deleting ALT.KON leaves PELTO.KON on disk but no longer open, so a confirmed deletion closes
    // the current account even when another file was meant.
    EXPECT_FALSE(AccountIsOpen());

    // PELTO is deleted while no account is open, and its .DAT must go with it all the same.
    s.Pick(2, 4);
    s.Type("P\r");
    s.WaitIdle();
    s.Press(K::Home);
    s.Press(K::Enter);
    s.WaitIdle();
    EXPECT_FALSE(s.FileExists("PELTO.KON"));
    EXPECT_FALSE(s.FileExists("PELTO.DAT"));
}

// Löschen, and Neu over an existing name, leave no file of the old account: no backup with its
// bookings, no standing orders a new account of the name would inherit, no note, no side file
// or its backup, no temporary a killed save left.
TEST(DeleteAccountFile, LeavesNoFileOfTheAccount) {
    pid_t gone = fork();                   // a process id that no longer runs
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string stale = ".PELTO.KON.tmp" + std::to_string(gone) + "-0";
    struct Case { const char* name; int item; std::vector<std::string> left; };
    const Case cases[] = {
        {"Loeschen", 4, {}},
        {"Neu over it", 1, {"PELTO.KON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        for (const std::string& name : {std::string("PELTO.KON"), std::string(".PELTO.KON.bak"), std::string(".PELTO.DAT.bak"),
                                        std::string("PELTO.DAT.neu"), std::string("PELTO.IMP"), std::string(".PELTO.IMP.bak"), stale})
            s.WriteFile(name, std::vector<uint8_t>(53, 1));
        s.WriteFile("PELTO.DAT", Dat);
        s.Start();
        s.WaitIdle();
        s.Pick(2, c.item);
        s.Type(c.item == 4 ? "P\r" : "pelto\r");
        s.WaitIdle();
        s.Press(K::Home);
        s.Press(K::Enter);                 // WEITER
        s.WaitIdle();
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(s.Dir())) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, c.left) << s.Dump();
    }
}
