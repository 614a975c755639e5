// The debiting pass killed at any instant: the next pass must leave every due period booked
// exactly once. A child process runs the pass ("Einlesen": load the account, book what is
// due) and is killed; the parent then runs the pass to its end and compares both files with
// those of a pass that was never interrupted. The other writers of the account's pair (the
// browser's save, a save of both files at once) are killed the same way: whoever opens the
// account next finds the pair as it was or as the save left it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/account_pair.h"
#include "account/standing_orders.h"
#include "account/browser.h"
#include "support/fixtures.h"
#include "support/scenario.h"
#include "support/syscall_kill.h"

namespace fs = std::filesystem;

namespace {
// Today is 15.04.1995: four monthly, two quarterly, two half-yearly and one yearly booking due.
void WriteStartFiles(const Scenario& s) {
    std::vector<BookingRecord> salary = ChainedBookings(3, [](int, BookingRecord& r) {
        r.DATUM = "010195";
        r.VERWENDUNGSZWECK = "Gehalt";
        r.EINNAHMEN = Money(3000);
    });
    std::vector<uint8_t> kon = KonFile(salary);
    std::vector<uint8_t> dat = DatFile({Order("", "Miete", 0, 650, "M", "15.01.1995"),
                                        Order("", "Versicherung", 0, 120, "V", "31.10.1994"),
                                        Order("", "Zeitung", 0, 90, "H", "01.10.1994"),
                                        Order("", "Beitrag", 0, 48, "J", "01.03.1995")});
    for (const auto& entry : fs::directory_iterator(s.Dir())) fs::remove(entry.path());
    s.WriteFile("KONTO.KON", kon);
    s.WriteFile("KONTO.DAT", dat);
}

void RunPass() {
    ASSERT_TRUE(OpenAccountFile("KONTO.KON"));
    LoadBookings();
    RunStandingOrders(false);
}

struct Outcome {
    std::vector<uint8_t> Kon, Dat;
    bool operator==(const Outcome&) const = default;
};

Outcome Files(const Scenario& s) { return {s.ReadFile("KONTO.KON"), s.ReadFile("KONTO.DAT")}; }

// The uninterrupted pass: what every killed pass and its successor must end with.
Outcome Reference(const Scenario& s) {
    WriteStartFiles(s);
    RunPass();
    Outcome done = Files(s);
    EXPECT_EQ(done.Kon.size(), 12u * BookingRecordSize);    // 3 + 4 + 2 + 2 + 1
    return done;
}

// Checks after a kill: the next pass leaves the files of the uninterrupted one, and no note.
void ExpectSettled(const Scenario& s, const Outcome& reference, const std::string& what) {
    RunPass();
    Outcome now = Files(s);
    EXPECT_EQ(now.Kon.size(), reference.Kon.size()) << what << ": bookings lost or twice";
    EXPECT_TRUE(now.Kon == reference.Kon) << what << ": the account differs";
    EXPECT_TRUE(now.Dat == reference.Dat) << what << ": the due dates differ";
    EXPECT_FALSE(s.FileExists(DebitIntentFileName("KONTO.KON"))) << what << ": the note is left";
}

// A writer of the account's pair as a kill test runs it.
struct PairWriter {
    void (*Run)();                         // in the child, on the start files
    void (*Next)();                        // what the next user of the account does
    bool OldAllowed;                       // the pair as it was is a right end too
};

// After a kill and the next user: the pair the uninterrupted writer leaves (or, where allowed,
// the pair as it was), and no note.
void ExpectPair(const Scenario& s, const PairWriter& w, const Outcome& start, const Outcome& reference,
                const std::string& what) {
    w.Next();
    Outcome now = Files(s);
    if (w.OldAllowed && now == start) return;
    EXPECT_EQ(now.Kon.size(), reference.Kon.size()) << what << ": bookings lost or twice";
    EXPECT_TRUE(now.Kon == reference.Kon) << what << ": the account differs";
    EXPECT_TRUE(now.Dat == reference.Dat) << what << ": the due dates differ";
    EXPECT_FALSE(s.FileExists(DebitIntentFileName("KONTO.KON"))) << what << ": the note is left";
}

// Every kill of the writer, each followed by the next user of the account.
void KillAtEachSystemCall(const PairWriter& w) {
    Scenario s;
    WriteStartFiles(s);
    const Outcome start = Files(s);
    w.Run();
    const Outcome reference = Files(s);
    ASSERT_FALSE(reference == start);
    ::KillAtEachSystemCall(KillTest{.Dir = s.Dir(), .Setup = [&] { WriteStartFiles(s); }, .Work = w.Run,
                          .AfterWholeRun = [&] { EXPECT_TRUE(Files(s) == reference); },
                          .AfterKill = [&](const std::string& what) { ExpectPair(s, w, start, reference, what); }});
}

void OpenAndLoad() {
    ASSERT_TRUE(OpenAccountFile("KONTO.KON"));
    LoadBookings();
}
}  // namespace

TEST(DebitingKill, AKillAtEachSystemCallOfThePassBooksEveryPeriodOnce) {
    KillAtEachSystemCall({RunPass, RunPass, false});
}

// The browser's save: a booking changed, the balances after it chained anew.
TEST(DebitingKill, AKillAtEachSystemCallOfTheBrowsersSaveLeavesOldOrNewAccount) {
    KillAtEachSystemCall({[] {
                              OpenAndLoad();
                              BookingAt(2).VERWENDUNGSZWECK = "Miete Mai";
                              BookingAt(2).AUSGABEN = Money(700);
                              RechainFrom(1);
                              SaveBookings();
                          },
                          OpenAndLoad, true});
}

// A writer that changes both files at once, as the next features will.
TEST(DebitingKill, AKillAtEachSystemCallOfATwoFileSaveLeavesOneOfBothPairs) {
    KillAtEachSystemCall({[] {
                              std::vector<uint8_t> kon = KonFile(ChainedBookings(5, [](int, BookingRecord& r) {
                                  r.DATUM = "020295";
                                  r.EINNAHMEN = Money(12);
                              }));
                              std::vector<uint8_t> dat = DatFile({Order("", "Neu", 5, 0, "M", "01.05.1995")});
                              SaveAccountPairOrStop("Test", "KONTO.KON", kon, dat);
                          },
                          OpenAndLoad, true});
}

// Random instants, and kills that land in the next pass's settling as well: rounds of passes
// each killed after a random delay, until one runs to its end.
TEST(DebitingKill, RandomKillsOfThePassAndOfItsSuccessorsBookEveryPeriodOnce) {
    Scenario s;
    Outcome reference = Reference(s);

    // How long one pass takes here (the middle of a few), to spread the kills over it.
    std::vector<long> times;
    int go[2];
    int status = 0;
    pid_t child;
    for (int i = 0; i < 5; ++i) {
        WriteStartFiles(s);
        auto t0 = std::chrono::steady_clock::now();
        child = StartWorkChild(go, RunPass);
        ASSERT_GT(child, 0);
        Release(go);
        WaitFor(child, &status, 0);
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        times.push_back(static_cast<long>(us.count()));
    }
    std::sort(times.begin(), times.end());
    long passUs = times[times.size() / 2];

    std::random_device seedSource;
    unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, passUs + passUs / 4);
    int kills = 0;
    for (int round = 0; round < 150; ++round) {
        WriteStartFiles(s);
        for (int attempt = 0; attempt < 2; ++attempt) {
            child = StartWorkChild(go, RunPass);
            ASSERT_GT(child, 0);
            Release(go);
            usleep(static_cast<useconds_t>(delay(random)));
            kill(child, SIGKILL);
            WaitFor(child, &status, 0);
            if (WIFSIGNALED(status)) ++kills;
        }
        ExpectSettled(s, reference, "round " + std::to_string(round));
        if (::testing::Test::HasFailure()) break;
    }
    RecordProperty("kills", kills);
    EXPECT_GT(kills, 0) << "no child was killed before it ended";
}

// A note is only taken for the account it was made for.
TEST(DebitingKill, ANoteForAnotherAccountStateIsDiscarded) {
    Scenario s;
    std::vector<uint8_t> account(2 * BookingRecordSize, 7), dat(9240, 1), other = account;
    other[60] = 8;
    std::vector<uint8_t> note = EncodeDebitIntent(account, dat), out;
    EXPECT_TRUE(DebitIntentMatches(note, account, out));
    EXPECT_EQ(out, dat);
    EXPECT_FALSE(DebitIntentMatches(note, other, out)) << "a changed record";
    std::vector<uint8_t> shorter(account.begin(), account.end() - 1);
    EXPECT_FALSE(DebitIntentMatches(note, shorter, out)) << "another length";
    std::vector<uint8_t> torn(note.begin(), note.end() - 1);
    EXPECT_FALSE(DebitIntentMatches(torn, account, out)) << "a torn note";
    note[100] ^= 1;
    EXPECT_FALSE(DebitIntentMatches(note, account, out)) << "a damaged note";
}

// A note left by a killed pass (the account saved, the due dates not): the next screen that
// works on the account takes the due dates from it first, and a note whose account was not
// saved goes without touching the due dates.
TEST(DebitingKill, ALeftNoteIsSettledBeforeTheAccountIsWorkedOn) {
    Scenario s;
    Outcome reference = Reference(s);
    WriteStartFiles(s);
    const std::vector<uint8_t> oldKon = s.ReadFile("KONTO.KON"), oldDat = s.ReadFile("KONTO.DAT");
    struct Case {
        const char* name;
        void (*open)();
        bool accountSaved;
    };
    const Case cases[] = {
        {"the browser's load", [] { ASSERT_TRUE(OpenAccountFile("KONTO.KON")); LoadBookings(); }, true},
        {"the standing-order editor", [] { ASSERT_TRUE(OpenAccountFile("KONTO.KON")); RunStandingOrders(true); }, true},
        {"the account never saved", [] { ASSERT_TRUE(OpenAccountFile("KONTO.KON")); LoadBookings(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.WriteFile("KONTO.KON", c.accountSaved ? reference.Kon : oldKon);
        s.WriteFile("KONTO.DAT", oldDat);
        s.WriteFile(DebitIntentFileName("KONTO.KON"), EncodeDebitIntent(reference.Kon, reference.Dat));
        c.open();
        EXPECT_FALSE(s.FileExists(DebitIntentFileName("KONTO.KON")));
        EXPECT_TRUE(s.ReadFile("KONTO.DAT") == (c.accountSaved ? reference.Dat : oldDat));
    }
}
