/*
 * Runs the whole program inside a Scenario, which feeds it keys, clock and files, and reads the
 * result from the character screen and from the program's own state. A test starts the program,
 * waits until it is idle, sends input and waits again before it looks, since the screen is settled
 * only then. The last test leaves as much state behind as it can and checks that ResetProgramState
 * clears it, on which runs in one process depend.
 */
#include <gtest/gtest.h>
#include "account/account_file.h"
#include "account/booking_record.h"
#include "account/booking_table.h"
#include "account/current_account.h"
#include "account/save_retry.h"
#include "app/main_loop.h"
#include "platform/process.h"
#include "support/scenario.h"
#include "ui/dialogs.h"
#include "ui/window_stack.h"
#include "winkit/key_reader.h"

namespace {
// No bytes at all is a valid account without bookings.
std::vector<uint8_t> EmptyAccount() { return {}; }
}

TEST(MainScreen, ShowsDateClockStatusLineAndMenu) {
    Scenario s;
    // Set before the start so that the first screen already shows it; one-digit hours and minutes
    // show the zero padding of the clock.
    s.SetDate(1991, 1, 5, 9, 7, 3);        // a Saturday
    s.Start();
    s.WaitIdle();
    EXPECT_EQ(s.Text(5, 1, 26), "F1 = Hilfe   F2 = Rechner ");
    EXPECT_EQ(s.Attr(5, 1), 0x34);
    EXPECT_EQ(s.Text(38, 1, 22), "Samstag, den 5.1.1991 ");
    EXPECT_EQ(s.Attr(38, 1), 0x3F);
    EXPECT_EQ(s.Text(67, 1, 10), " 09:07:03 ");
    EXPECT_EQ(s.Attr(70, 1), 0x3F);
    EXPECT_EQ(s.Text(28, 25, 25), Cp(" » Finoza  Version 1.5 « "));
    EXPECT_EQ(s.Attr(28, 25), 0x4E);
    EXPECT_EQ(s.Attr(27, 25), 0x30);
    EXPECT_EQ(s.Attr(1, 12), 0x30);
    EXPECT_EQ(s.Char(5, 2), 0xC9);         // the bar's double frame
    EXPECT_EQ(s.Char(75, 2), 0xBB);
    EXPECT_NE(s.Row(3).find("Kontowahl"), std::string::npos);
    EXPECT_NE(s.Row(3).find("Quit"), std::string::npos);
    EXPECT_FALSE(s.CursorVisible());
}

TEST(MainScreen, ClockRunsWhileTheMenuWaits) {
    Scenario s;
    s.SetDate(1995, 4, 15, 10, 0, 0);
    s.Start();
    s.WaitIdle();
    // No key is sent: the clock must be redrawn while the menu is waiting for input.
    s.AdvanceSeconds(2);
    s.WaitIdle();
    EXPECT_EQ(s.Text(67, 1, 10), " 10:00:02 ");
}

TEST(MainScreen, QuitEndsWithExitCodeZero) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    s.Pick(5, 0);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitCode(), 0);
    // The menu hides the cursor, so leaving has to bring it back for the shell.
    EXPECT_TRUE(s.CursorVisible());
}

TEST(CommandLine, TheLastArgumentWinsAndMissingAccountsStayClosed) {
    struct Case { const char* name; std::vector<std::string> args; bool open; const char* account; };
    // The name gets ".kon" appended in lower case, yet the file is found whatever its case: "B"
    // opens B.KON but is kept as "B.kon". An extension already given, in any case, is not doubled.
    const Case cases[] = {
        {"two arguments open the second", {"A", "B"}, true, "B.kon"},
        {"lower-case file found", {"b"}, true, "b.kon"},
        {"missing account", {"C"}, false, "C.kon"},
        {"extension given", {"A.KON"}, true, "A.KON"},
        {"extension given in mixed case", {"b.Kon"}, true, "b.Kon"},
        {"no argument", {}, false, "DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("A.KON", EmptyAccount());
        s.WriteFile("B.KON", EmptyAccount());
        s.Start(c.args);
        s.WaitIdle();
        EXPECT_EQ(AccountIsOpen(), c.open);
        EXPECT_EQ(AccountName(), c.account);
    }
}

TEST(Dispatch, FunctionsNeedingAnAccountWarnWithoutOne) {
    Scenario s;
    s.Start({"FEHLT"});
    s.WaitIdle();
    s.Pick(2, 2);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Erst ein Konto w\x84hlen oder Neu anlegen,"));
    EXPECT_TRUE(s.AnyRowContains("dann eine Funktion starten"));
    EXPECT_TRUE(s.AnyRowContains("Mit einer [Taste] best\x84tigen"));
    // Exactly one tone, so the warning sounds once and not again while it waits.
    EXPECT_EQ(s.Tones(), std::vector<int>{300});
    s.AdvanceSeconds(3);                   // the clock stands still under the confirm line
    s.WaitIdle();
    s.Type(" ");
    s.WaitIdle();
    EXPECT_FALSE(s.AnyRowContains("dann eine Funktion starten"));
    EXPECT_EQ(s.Text(28, 25, 25), Cp(" » Finoza  Version 1.5 « "));
}

TEST(Dispatch, MenuReopensWhereTheUserLeftIt) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    // Leaves the menu position on an item deep in a submenu, to see it restored after the window
    // closes.
    s.Pick(4, 6);                          // Info
    s.WaitIdle();
    EXPECT_EQ(s.Char(5, 13), 0xD6);
    EXPECT_NE(s.Row(13).find(Cp(" » INFORMATION « ")), std::string::npos);
    EXPECT_EQ(s.Text(7, 15, 18), "Finoza Version 1.5");
    EXPECT_EQ(s.Attr(7, 15), 0x1F);
    EXPECT_EQ(s.Attr(5, 14), 0x1C);
    // Mouse movement arrives as keys of its own, and the window that closes on any key must pass
    // over it.
    s.Press(K::MouseDown);                 // moving the mouse is no key
    s.Press(K::MouseRightward);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Finoza Version 1.5"));
    s.Type("x");
    s.WaitIdle();
    int row = s.FindRow("Info    ");
    ASSERT_GT(row, 0) << s.Dump();
    int col = static_cast<int>(s.Row(row).find("Info    ")) + 1;
    EXPECT_EQ(s.Attr(col, row), 0x5E);     // highlighted again
    // A pick in another heading must replace the remembered place, or the Info submenu would open
    // again.
    s.Pick(1, 0);                          // Kontowahl, then leave the picker
    s.WaitIdle();
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(MenuPick().Major, 0);
    EXPECT_FALSE(s.AnyRowContains("Info    "));
}

TEST(Dispatch, EscInTheBarChangesNothing) {
    Scenario s;
    s.Start();
    s.WaitIdle();
    // The whole screen is kept for comparison, so a stray redraw shows up as well as a change of
    // state.
    const std::vector<std::string> before = s.Rows(1, 25);
    s.Press(K::Esc);
    s.WaitIdle();
    EXPECT_EQ(s.Rows(1, 25), before);
    EXPECT_FALSE(s.Ended());
}

TEST(StartUp, ResetProgramStateLeavesNothingOfTheLastRun) {
    Scenario s;
    // Two zeroed records: the count comes from the file size, so the browser has two bookings to
    // load.
    s.WriteFile("KONTO.KON", std::vector<uint8_t>(2 * BookingRecordSize, 0));
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(2, 3);                          // the browser loads the bookings
    s.WaitIdle();
    s.Press(K::F2);
    s.Type("12*3=");
    s.Press(K::Esc);
    s.Press(K::Esc);
    s.Pick(5, 0);
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    // These checks make sure that there is something to reset; without them the zeros expected
    // below could hold from the start.
    ASSERT_EQ(CalcResult().Value(), 36.0);
    ASSERT_EQ(BookingCount(), 2);
    ASSERT_EQ(AccountFileName(), "KONTO.KON");
    // Set after the program has ended, so that its own shutdown cannot clear them before
    // ResetProgramState does.
    SetSaveFailureHandler(AskToRetrySave);
    SetChoicePick(Choice::WEITER);
    ASSERT_EQ(RunProgram(""), 2);
    ResetProgramState();
    EXPECT_FALSE(AccountIsOpen());
    EXPECT_FALSE(AccountFileOpen());
    EXPECT_EQ(AccountFileName(), "");
    EXPECT_EQ(CurrentSaveFailureHandler(), nullptr);
    EXPECT_EQ(ChoicePick(), Choice::None);
    EXPECT_EQ(LastProgramRun().Error, 0);
    EXPECT_EQ(AccountName(), "DAT");
    EXPECT_EQ(MenuPick().Major, 0);
    EXPECT_EQ(CalcResult().Value(), 0.0);
    EXPECT_EQ(BookingCount(), 0);
    EXPECT_EQ(CurrentIdleHook(), nullptr);
    EXPECT_EQ(TopWindow(), 0);
}
