// The debiting pass killed at any instant: the next pass must leave every due period booked
// exactly once. A child process runs the pass ("Einlesen": load the account, book what is
// due) and is killed; the parent then runs the pass to its end and compares both files with
// those of a pass that was never interrupted. The other writers of the account's pair (the
// browser's save, a save of both files at once, the restore, the repair) are killed the same
// way: whoever opens the account next finds the pair as it was or as the save left it. An
// export, killed, leaves the pair and its backups untouched and its list old or whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/account_pair.h"
#include "account/standing_orders.h"
#include "account/browser.h"
#include "account/account_lock.h"
#include "account/import_list.h"
#include "base/dates.h"
#include "cli/companion.h"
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

// What the child runs; the pass unless a test of another writer says otherwise.
void (*ChildWork)() = RunPass;

// Checks after a kill: the next pass leaves the files of the uninterrupted one, and no note.
void ExpectSettled(const Scenario& s, const Outcome& reference, const std::string& what) {
    RunPass();
    Outcome now = Files(s);
    EXPECT_EQ(now.Kon.size(), reference.Kon.size()) << what << ": bookings lost or twice";
    EXPECT_TRUE(now.Kon == reference.Kon) << what << ": the account differs";
    EXPECT_TRUE(now.Dat == reference.Dat) << what << ": the due dates differ";
    EXPECT_FALSE(s.FileExists(DebitIntentFileName("KONTO.KON"))) << what << ": the note is left";
}

// The pair with its backups.
struct PairState {
    std::vector<uint8_t> Kon, Dat, KonBak, DatBak;
    std::string Imported{};
    bool operator==(const PairState&) const = default;
    bool SameFiles(const PairState& o) const { return Kon == o.Kon && Dat == o.Dat; }
};

std::string ImportedFor(const std::vector<uint8_t>& kon) {
    ImportList list;
    std::string message;
    EXPECT_TRUE(ReadImportList("KONTO.KON", kon, list, message)) << message;
    return EncodeImportList(list);
}

PairState State(const Scenario& s) {
    PairState p{s.ReadFile("KONTO.KON"), s.ReadFile("KONTO.DAT"), s.ReadFile(".KONTO.KON.bak"), s.ReadFile(".KONTO.DAT.bak")};
    p.Imported = ImportedFor(p.Kon);
    return p;
}

// A settled import list: no import is left half done.
void ExpectImportSettled(const Scenario& s, const PairState& now, const std::string& what) {
    if (!s.FileExists("KONTO.IMP")) return;
    std::vector<uint8_t> imp = s.ReadFile("KONTO.IMP");
    EXPECT_FALSE(ParseImportList({reinterpret_cast<const char*>(imp.data()), imp.size()}, now.Kon).Pending)
        << what << ": the import is left unsettled";
}

// A writer of the account's pair as a kill test runs it.
struct PairWriter {
    void (*Run)();                         // in the child, on the start files
    void (*Next)();                        // what the next user of the account does
    bool OldAllowed;                       // the pair as it was is a right end too
    void (*Start)(const Scenario&) = WriteStartFiles;
};

// --restore as the command line runs it, for the parent's checks and for a child.
void Restore() {
    std::ostringstream out, err;
    RunCompanion({"--restore", "KONTO"}, out, err, PackDate(1995, 4, 15));
}

// After a kill and the next user: the pair and backups the uninterrupted writer leaves (or,
// where allowed, the pair as it was, its backups as they were or one state with it), and no
// note. A restore then brings back what it brings back after the uninterrupted writer.
void ExpectPair(const Scenario& s, const PairWriter& w, const PairState& start, const PairState& reference,
                const std::string& what) {
    w.Next();
    PairState now = State(s);
    EXPECT_FALSE(s.FileExists(DebitIntentFileName("KONTO.KON"))) << what << ": the note is left";
    ExpectImportSettled(s, now, what);
    if (w.OldAllowed && now.SameFiles(start)) {
        bool backups = (now.KonBak == start.KonBak && now.DatBak == start.DatBak) ||
                       (now.KonBak == start.Kon && now.DatBak == start.Dat);
        EXPECT_TRUE(backups) << what << ": the backups are of two moments";
        EXPECT_EQ(now.Imported, start.Imported) << what << ": the import list differs from the old one";
        return;
    }
    EXPECT_EQ(now.Kon.size(), reference.Kon.size()) << what << ": bookings lost or twice";
    EXPECT_TRUE(now.Kon == reference.Kon) << what << ": the account differs";
    EXPECT_TRUE(now.Dat == reference.Dat) << what << ": the due dates differ";
    EXPECT_TRUE(now.KonBak == reference.KonBak) << what << ": the account's backup differs";
    EXPECT_TRUE(now.DatBak == reference.DatBak) << what << ": the due dates' backup differs";
    EXPECT_EQ(now.Imported, reference.Imported) << what << ": the import list differs";
}

// The start files and what the writer and the next user leave on them; the child's work
// becomes the writer.
std::pair<PairState, PairState> Uninterrupted(const Scenario& s, const PairWriter& w) {
    ChildWork = w.Run;
    w.Start(s);
    PairState start = State(s);
    w.Run();
    w.Next();
    PairState reference = State(s);
    // What the backups hold is what a restore brings back, both files at once.
    Restore();
    PairState restored = State(s);
    EXPECT_TRUE(restored.SameFiles({reference.KonBak, reference.DatBak, {}, {}})) << "a restore after the writer";
    if (reference.KonBak == start.Kon) {
        EXPECT_EQ(restored.Imported, start.Imported) << "the restore's import list";
    }
    return {start, reference};
}

// Every kill of the writer, each followed by the next user of the account.
void KillAtEachSystemCall(const PairWriter& w) {
    Scenario s;
    // Named apart: lambdas below capture them, which structured bindings cannot be in clang 14.
    const auto ends = Uninterrupted(s, w);
    const PairState &start = ends.first, &reference = ends.second;
    ASSERT_FALSE(reference.SameFiles(start));
    ::KillAtEachSystemCall(KillTest{.Dir = s.Dir(), .Setup = [&] { w.Start(s); }, .Work = w.Run,
                                    .AfterWholeRun = [&] {
                                        w.Next();
                                        EXPECT_TRUE(State(s) == reference);
                                    },
                                    .AfterKill = [&](const std::string& what) { ExpectPair(s, w, start, reference, what); }});
    ChildWork = RunPass;
}

// How long one run of the child's work takes here (the middle of a few), to spread the kills
// over it; 0 when no child could be started.
long MedianRunMicros(const Scenario& s, void (*start)(const Scenario&)) {
    std::vector<long> times;
    int go[2];
    int status = 0;
    for (int i = 0; i < 5; ++i) {
        start(s);
        auto t0 = std::chrono::steady_clock::now();
        pid_t child = StartWorkChild(go, ChildWork);
        if (child <= 0) return 0;
        Release(go);
        WaitFor(child, &status, 0);
        times.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Kill delays spread over a run of `runUs` and a quarter beyond it, from a seed a failure names.
struct RandomDelays {
    explicit RandomDelays(long runUs) : Random(Seed), Delay(0, runUs + runUs / 4) {}
    long Next() { return Delay(Random); }
    const unsigned Seed = std::random_device{}();   // first: Random is made from it
    std::mt19937 Random;
    std::uniform_int_distribution<long> Delay;
};

// The child's work started and killed after `us` microseconds; true when the kill ended it.
bool KilledAfter(long us) {
    int go[2];
    pid_t child = StartWorkChild(go, ChildWork);
    if (child <= 0) return false;
    Release(go);
    usleep(static_cast<useconds_t>(us));
    kill(child, SIGKILL);
    int status = 0;
    WaitFor(child, &status, 0);
    return WIFSIGNALED(status);
}

// Rounds of the writer, each killed after a random delay spread over its run, and the next
// user after each.
void KillAtRandomInstants(const PairWriter& w, int rounds) {
    Scenario s;
    const auto [start, reference] = Uninterrupted(s, w);
    long runUs = MedianRunMicros(s, w.Start);
    ASSERT_GT(runUs, 0);
    RandomDelays delays(runUs);
    SCOPED_TRACE("seed " + std::to_string(delays.Seed));
    int kills = 0;
    for (int round = 0; round < rounds; ++round) {
        w.Start(s);
        kills += KilledAfter(delays.Next());
        ExpectPair(s, w, start, reference, "round " + std::to_string(round));
        if (::testing::Test::HasFailure()) break;
    }
    ChildWork = RunPass;
    ::testing::Test::RecordProperty("kills", kills);
}

// What a debiting killed by the earlier version between its account save and its standing
// orders' backup leaves: the account booked, its backup the account before, the old due
// dates without a backup, and the note.
void WriteKilledDebiting(const Scenario& s, bool brokenNumber) {
    WriteStartFiles(s);
    if (brokenNumber) {
        std::vector<uint8_t> kon = s.ReadFile("KONTO.KON");
        kon[BookingRecordSize] = 9;        // NR of booking 2
        s.WriteFile("KONTO.KON", kon);
    }
    std::vector<uint8_t> before = s.ReadFile("KONTO.KON"), dat = s.ReadFile("KONTO.DAT");
    RunPass();
    std::vector<uint8_t> booked = s.ReadFile("KONTO.KON"), due = s.ReadFile("KONTO.DAT");
    for (const auto& entry : fs::directory_iterator(s.Dir())) fs::remove(entry.path());
    s.WriteFile("KONTO.KON", booked);
    s.WriteFile(".KONTO.KON.bak", before);
    s.WriteFile("KONTO.DAT", dat);
    s.WriteFile(DebitIntentFileName("KONTO.KON"), EncodeDebitIntent(booked, due));
}

// Two saved states: the account and its due dates before and after a pass, with the pass's
// backups.
void WriteRestorable(const Scenario& s) {
    WriteStartFiles(s);
    RunPass();
}

void SettleByLock() {
    ASSERT_TRUE(LockAccount("KONTO.KON"));
    UnlockAccount();
}

void Repair() {
    std::ostringstream out, err;
    RunCompanion({"--check", "KONTO", "--repair"}, out, err, PackDate(1995, 4, 15));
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

// --restore exchanges two files and their backups: after a kill and whoever locks the account
// next, both files and both backups are the old ones or the restored ones.
TEST(DebitingKill, AKillAtEachSystemCallOfTheRestoreLeavesOneOfBothPairs) {
    KillAtEachSystemCall({Restore, SettleByLock, true, WriteRestorable});
}

TEST(DebitingKill, RandomKillsOfTheRestoreLeaveOneOfBothPairs) {
    KillAtRandomInstants({Restore, SettleByLock, true, WriteRestorable}, 60);
}

// The pass that settles the note of a killed debiting, itself killed: the next pass still
// books every period once, and the backups are those of an uninterrupted debiting.
TEST(DebitingKill, AKillAtEachSystemCallOfTheSettlingLeavesTheDebitingsPair) {
    KillAtEachSystemCall({OpenAndLoad, RunPass, false, [](const Scenario& s) { WriteKilledDebiting(s, false); }});
}

TEST(DebitingKill, RandomKillsOfTheSettlingLeaveTheDebitingsPair) {
    KillAtRandomInstants({OpenAndLoad, RunPass, false, [](const Scenario& s) { WriteKilledDebiting(s, false); }}, 60);
}

// --repair after a killed debiting settles the note first; killed itself, the next pass and
// repair still leave every period booked once (never rent and salary twice).
TEST(DebitingKill, AKillAtEachSystemCallOfARepairAfterAKilledDebitingBooksEveryPeriodOnce) {
    KillAtEachSystemCall({Repair,
                          [] {
                              RunPass();
                              Repair();
                          },
                          false, [](const Scenario& s) { WriteKilledDebiting(s, true); }});
}

TEST(DebitingKill, RandomKillsOfARepairAfterAKilledDebitingBookEveryPeriodOnce) {
    KillAtRandomInstants({Repair,
                          [] {
                              RunPass();
                              Repair();
                          },
                          false, [](const Scenario& s) { WriteKilledDebiting(s, true); }},
                         60);
}

// --convert-euro of an account without a standing-order file makes one: killed anywhere, the
// next user finds the DM pair as it was or the euro pair with the DM account and empty slots
// as its backups.
TEST(DebitingKill, AKillAtEachSystemCallOfAConversionThatMakesTheStandingOrderFile) {
    KillAtEachSystemCall({[] {
                              std::ostringstream out, err;
                              RunCompanion({"--convert-euro", "KONTO"}, out, err, PackDate(1995, 4, 15));
                          },
                          SettleByLock, true, [](const Scenario& s) {
                              WriteStartFiles(s);
                              fs::remove(s.Path("KONTO.DAT"));
                          }});
}

namespace {
const std::vector<uint8_t> OldList{'a', 'l', 't', '\n'};

// A debited pair with its backups, and an older list where the export goes.
void WriteExportStart(const Scenario& s) {
    WriteRestorable(s);
    s.WriteFile("LISTE.CSV", OldList);
}

void ExportList() {
    std::ostringstream out, err;
    RunCompanion({"--export", "csv", "KONTO", "LISTE.CSV"}, out, err, PackDate(1995, 4, 15));
}

// An export writes nothing of the account: after a kill and the next user, the pair and
// both backups are as they were, the list is the old one or the whole new one, and a restore
// still brings back the state before the debiting.
void ExpectExportKilled(const Scenario& s, const PairState& start, const std::vector<uint8_t>& list,
                        const std::string& what) {
    SettleByLock();
    EXPECT_TRUE(State(s) == start) << what << ": the pair or a backup changed";
    std::vector<uint8_t> now = s.ReadFile("LISTE.CSV");
    EXPECT_TRUE(now == OldList || now == list) << what << ": the list is neither the old nor the new one";
    Restore();
    EXPECT_TRUE(State(s).SameFiles({start.KonBak, start.DatBak, {}, {}})) << what << ": the restore";
}

// The start, and the list an uninterrupted export writes.
std::pair<PairState, std::vector<uint8_t>> UninterruptedExport(const Scenario& s) {
    ChildWork = ExportList;
    WriteExportStart(s);
    PairState start = State(s);
    ExportList();
    std::vector<uint8_t> list = s.ReadFile("LISTE.CSV");
    EXPECT_NE(list, OldList);
    EXPECT_TRUE(State(s) == start);
    return {start, list};
}
}  // namespace

TEST(DebitingKill, AKillAtEachSystemCallOfAnExportLeavesThePairAndAWholeList) {
    Scenario s;
    const auto ends = UninterruptedExport(s);
    const PairState& start = ends.first;
    const std::vector<uint8_t>& list = ends.second;
    ::KillAtEachSystemCall(KillTest{.Dir = s.Dir(), .Setup = [&] { WriteExportStart(s); }, .Work = ExportList,
                                    .AfterWholeRun = [&] { EXPECT_EQ(s.ReadFile("LISTE.CSV"), list); },
                                    .AfterKill = [&](const std::string& what) { ExpectExportKilled(s, start, list, what); }});
    ChildWork = RunPass;
}

TEST(DebitingKill, RandomKillsOfAnExportLeaveThePairAndAWholeList) {
    Scenario s;
    const auto [start, list] = UninterruptedExport(s);
    long runUs = MedianRunMicros(s, WriteExportStart);
    ASSERT_GT(runUs, 0);
    RandomDelays delays(runUs);
    SCOPED_TRACE("seed " + std::to_string(delays.Seed));
    for (int round = 0; round < 60 && !HasFailure(); ++round) {
        WriteExportStart(s);
        KilledAfter(delays.Next());
        ExpectExportKilled(s, start, list, "round " + std::to_string(round));
    }
    ChildWork = RunPass;
}

// The start of an import: the account in EUR, a statement of a transfer and two equal card
// payments beside it; `bound`: the statements' account known already, so the import leaves
// the standing-order file as it is.
void ImportStartFiles(const Scenario& s, bool bound) {
    WriteStartFiles(s);
    std::vector<uint8_t> dat = s.ReadFile("KONTO.DAT");
    StandingOrderEntry first = DatSlot(dat, 1);
    SetAccountCurrency(first, "EUR");
    if (bound) SetStatementAccount(first, "37040044/0532013000");
    UpdateStandingOrderRecord(first, dat.data());
    s.WriteFile("KONTO.DAT", dat);
    std::string statement =
        ":20:STARTUMSE\r\n:25:37040044/0532013000\r\n:28C:1\r\n:60F:C950331EUR9000,00\r\n"
        ":61:9504030403DR89,50NDDTNONREF//REF1\r\n:86:105?20SVWZ+Strom?32Stadtwerke\r\n"
        ":61:9504040404DR3,20NMSCNONREF\r\n:86:106?20SVWZ+Brot?32Baeckerei\r\n"
        ":61:9504040404DR3,20NMSCNONREF\r\n:86:106?20SVWZ+Brot?32Baeckerei\r\n"
        ":62F:C950404EUR8904,10\r\n-\r\n";
    s.WriteFile("auszug.sta", std::vector<uint8_t>(statement.begin(), statement.end()));
}

void Import() {
    std::ostringstream out, err;
    RunCompanion({"--import", "KONTO", "auszug.sta", "--yes"}, out, err, PackDate(1995, 4, 15));
}

// The first import: the bookings, the list of what was booked and the statements' account in
// the standing-order file. A kill leaves nothing booked twice or lost and nothing marked seen
// that was not booked.
TEST(DebitingKill, AKillAtEachSystemCallOfAnImportLeavesAccountAndListTogether) {
    KillAtEachSystemCall({Import, SettleByLock, true, [](const Scenario& s) { ImportStartFiles(s, false); }});
}

// --restore right after an import takes both back, at whatever instant it is killed.
TEST(DebitingKill, AKillAtEachSystemCallOfARestoreAfterAnImportLeavesAccountAndListTogether) {
    KillAtEachSystemCall({Restore, SettleByLock, true, [](const Scenario& s) {
                              ImportStartFiles(s, true);
                              Import();
                          }});
}

// Random instants, and kills that land in the next pass's settling as well: rounds of passes
// each killed after a random delay, until one runs to its end.
TEST(DebitingKill, RandomKillsOfThePassAndOfItsSuccessorsBookEveryPeriodOnce) {
    Scenario s;
    Outcome reference = Reference(s);

    long passUs = MedianRunMicros(s, WriteStartFiles);
    ASSERT_GT(passUs, 0);
    RandomDelays delays(passUs);
    SCOPED_TRACE("seed " + std::to_string(delays.Seed));
    int kills = 0;
    for (int round = 0; round < 150; ++round) {
        WriteStartFiles(s);
        for (int attempt = 0; attempt < 2; ++attempt) kills += KilledAfter(delays.Next());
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

// A note that cannot be settled (its standing orders cannot be written): the screen that would
// write refuses, naming that file, and nothing is written; the bookings still show.
TEST(DebitingKill, ANoteThatCannotBeSettledRefusesTheScreenNamingTheFile) {
    Scenario s;
    WriteKilledDebiting(s, false);
    const PairState before = State(s);
    SetFileFaultHook([](const char*, const std::string& name) { return name.find("KONTO.DAT") != std::string::npos ? 150 : 0; });
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(2, 2);                          // Einlesen
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("Ein unterbrochenes Speichern bleibt offen")) << s.Dump();
    EXPECT_TRUE(s.AnyRowContains("- KONTO.DAT l\x84\xe1t sich nicht schreiben")) << s.Dump();
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(s.Ended());
    EXPECT_TRUE(State(s) == before);
    EXPECT_TRUE(s.FileExists(DebitIntentFileName("KONTO.KON")));
}
