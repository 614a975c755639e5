#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <vector>
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/booking_record.h"
#include "account/booking_table.h"
#include "account/current_account.h"
#include "base/dates.h"
#include "cli/companion.h"
#include "platform/file_lock.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
std::vector<uint8_t> OneBooking() {
    return KonFile(ChainedBookings(1, [](int, BookingRecord& r) {
        r.DATUM = "020195";
        r.VERWENDUNGSZWECK = "Alt";
        r.EINNAHMEN = Real48::FromCents(10000);
    }));
}
}  // namespace

// While another program holds the account's lock, every screen that writes it says so and
// changes nothing.
TEST(AccountLock, EveryWritingScreenRefusesASecondWriter) {
    // The typed text is sent before the keys: a file name has to be given before Home and Enter
    // can confirm the question that follows it.
    struct Case { const char* name; int heading, item; std::vector<K> keys; std::string typed; };
    const Case cases[] = {
        {"Einlesen", 2, 2, {}, ""},
        {"Aendern", 2, 3, {}, ""},
        {"Abkuerzungen", 3, 1, {}, ""},
        {"Loeschen", 2, 4, {K::Home, K::Enter}, "K\r"},
        {"Neu over it", 2, 1, {K::Home, K::Enter}, "konto\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("KONTO.KON", OneBooking());
        s.WriteFile("KONTO.DAT", std::vector<uint8_t>(9240, 0));
        s.Start({"KONTO"});
        s.WaitIdle();
        FileLock other;
        // The lock is taken once the program is up with its account, so the refusal comes from the
        // screen picked next.
        ASSERT_TRUE(TryLock("KONTO.KON", other));
        s.Pick(c.heading, c.item);
        s.Type(c.typed);
        for (K k : c.keys) s.Press(k);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains(AccountInUseLine1)) << s.Dump();
        EXPECT_TRUE(s.AnyRowContains(AccountInUseLine2));
        s.Type(" ");
        s.WaitIdle();
        EXPECT_FALSE(s.AnyRowContains("ACHTUNG")) << s.Dump();
        EXPECT_EQ(s.ReadFile("KONTO.KON"), OneBooking());
        EXPECT_EQ(s.ReadFile("KONTO.DAT"), std::vector<uint8_t>(9240, 0));
        Unlock(other);
    }
}

TEST(AccountLock, HeldWhileTheEntryIsOpenAndGivenUpAfterIt) {
    Scenario s;
    s.WriteFile("KONTO.KON", OneBooking());
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(2, 2);
    // Date 03.02. with the preset year, purpose Neu, income 5 and no expense: the booking is
    // complete and the bar waits, with the lock still held.
    s.Type("0302\rNeu\r5\r\r");
    s.WaitIdle();
    FileLock other;
    EXPECT_EQ(TryLock("KONTO.KON", other).code, FileInUseCode);
    s.Type("V");                           // VERLASSEN saves, over the locked file
    s.WaitIdle();
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 2 * BookingRecordSize);
    EXPECT_FALSE(AccountLocked());
    EXPECT_TRUE(TryLock("KONTO.KON", other));
}

// The one switch of the open account: it binds the file, moves the lock and sets what the
// menu shows, or changes nothing when another program holds the new account's lock.
TEST(SwitchAccount, MovesTheLockWithTheAccountOrChangesNothing) {
    Scenario s;
    s.WriteFile("A.KON", OneBooking());
    s.WriteFile("B.KON", OneBooking());
    ASSERT_TRUE(SwitchAccount({.Name = "A.KON", .File = {}, .Create = false, .Lock = true}));
    EXPECT_TRUE(AccountLockHolds("A.KON"));

    FileLock other;
    ASSERT_TRUE(TryLock("B.KON", other));
    EXPECT_FALSE(SwitchAccount({.Name = "B.KON", .File = {}, .Create = false, .Lock = true}));
    EXPECT_EQ(AccountName(), "A.KON");
    EXPECT_TRUE(AccountIsOpen());
    Unlock(other);

    ASSERT_TRUE(SwitchAccount({.Name = "B.KON", .File = {}, .Create = false, .Lock = true}));
    EXPECT_TRUE(AccountLockHolds("B.KON"));
    FileLock a;
    EXPECT_TRUE(TryLock("A.KON", a)) << "the lock on the account before stayed";
    Unlock(a);

    // Without the lock asked for, one on another account is given up; a missing file leaves
    // its name shown and nothing open.
    EXPECT_FALSE(SwitchAccount({.Name = "FEHLT.KON", .File = {}, .Create = false, .Lock = false}));
    EXPECT_EQ(AccountName(), "FEHLT.KON");
    EXPECT_FALSE(AccountIsOpen());
    EXPECT_FALSE(AccountLocked());
}

// A screen that only reads (an evaluation loading the bookings, again and again) takes the
// lock only when a kill left something to settle; otherwise --restore and --book-due beside
// it would now and then be told that the account is in use.
TEST(AccountLock, AReaderWithNothingToSettleNeverRefusesAWriter) {
    Scenario s;
    s.WriteFile("KONTO.KON", OneBooking());
    s.WriteFile(".KONTO.KON.bak", std::vector<uint8_t>{});
    s.WriteFile("KONTO.DAT", std::vector<uint8_t>(9240, 0));
    s.WriteFile(".KONTO.DAT.bak", std::vector<uint8_t>(9240, 0));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t reader = fork();
    if (reader == 0) {
        close(ready[0]);
        bool told = false;
        for (;;) {
            if (OpenAccountFile("KONTO.KON")) LoadBookings();
            if (!told) told = write(ready[1], "r", 1) == 1;
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        std::ostringstream out, err;
        if (RunCompanion({"--restore", "KONTO"}, out, err, PackDate(1995, 4, 15)) != 0) ++refused;
    }
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    EXPECT_EQ(refused, 0);
}
