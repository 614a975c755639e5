// The debiting pass killed at any instant: the next pass must leave every due period booked
// exactly once. A child process runs the pass ("Einlesen": load the account, book what is
// due) and is killed; the parent then runs the pass to its end and compares both files with
// those of a pass that was never interrupted. The other writers of the account's pair (the
// browser's save, a save of both files at once) are killed the same way: whoever opens the
// account next finds the pair as it was or as the save left it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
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

extern char** environ;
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

// A child that waits for a byte on `go`, runs the pass and exits 0.
pid_t StartPassChild(int go[2]) {
    if (pipe(go) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(3);
        ChildWork();
        _exit(0);
    }
    close(go[0]);
    return child;
}

// A child already gone (killed at its start read, which the checks of the trace then find)
// makes the write fail, not the test.
void Release(int go[2]) {
    char byte = 'g';
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    ssize_t written = write(go[1], &byte, 1);
    sigaction(SIGPIPE, &old, nullptr);
    EXPECT_TRUE(written == 1 || errno == EPIPE);
    close(go[1]);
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

bool StraceWorks() {
    return system("strace -V >/dev/null 2>&1") == 0;
}

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// waitpid, again after a signal: a SIGCHLD handler without SA_RESTART must not cut the wait
// short (the child's stop and its continuation send SIGCHLD too).
pid_t WaitFor(pid_t pid, int* status, int options) {
    pid_t r;
    do r = waitpid(pid, status, options);
    while (r < 0 && errno == EINTR);
    return r;
}

bool Traced(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}

// Runs the pass in a child under strace with the given options; false when the attach failed.
// The child stops itself before the pass and is continued only once strace holds it: a child
// that ran on while strace was still attaching would make system calls it never saw, and the
// counts of the kills would no longer match the trace.
bool PassUnderStrace(const std::vector<std::string>& options, int& childStatus) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        raise(SIGSTOP);
        getppid();                         // marks the start of the pass in a trace
        ChildWork();
        _exit(0);
    }
    int status = 0;
    if (WaitFor(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) return false;
    std::vector<std::string> args{"strace", "-qq", "-p", std::to_string(child)};
    args.insert(args.end(), options.begin(), options.end());
    pid_t tracer = Spawn(args);
    // Until strace holds the child or has given up; a loaded machine may take its time.
    bool tracerEnded = tracer <= 0;
    while (!tracerEnded && !Traced(child)) {
        tracerEnded = WaitFor(tracer, nullptr, WNOHANG) == tracer;
        if (!tracerEnded) usleep(1000);
    }
    bool attached = !tracerEnded;
    if (!attached) kill(child, SIGKILL);
    kill(child, SIGCONT);
    WaitFor(child, &childStatus, 0);
    if (attached) WaitFor(tracer, nullptr, 0);
    return attached;
}

// Whether the allocator asks the kernel for memory depends on the heap the run starts with, so
// those calls do not repeat from one run to the next; they touch no file either.
bool Repeatable(const std::string& name) {
    for (const char* memory : {"brk", "mmap", "munmap", "mremap", "mprotect", "madvise", "futex"})
        if (name == memory) return false;
    return true;
}

// The pass's system calls in order, by name, from the marker on; `before` counts those of
// each name traced before it (the end of the child's stop), which strace's "when" counts too.
std::vector<std::string> PassSyscalls(const std::string& traceFile, std::map<std::string, int>& before) {
    std::ifstream in(traceFile);
    std::vector<std::string> calls;
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        size_t paren = line.find('(');
        if (paren == std::string::npos || line.find("resumed>") != std::string::npos) continue;
        std::string name = line.substr(0, paren);
        if (name == "getppid") {
            started = true;
            continue;
        }
        if (!started) ++before[name];
        if (started && name != "exit_group" && Repeatable(name)) calls.push_back(name);
    }
    return calls;
}
// The pair with its backups, and the import list as it counts for the account.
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

// How often `name` was traced before the marker; -1 when the marker was not traced at all.
int TracedBeforeMarker(const std::string& traceFile, const std::string& name) {
    std::ifstream in(traceFile);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("getppid(", 0) == 0) return count;
        if (line.rfind(name + "(", 0) == 0 && line.find("resumed>") == std::string::npos) ++count;
    }
    return -1;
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
// note. Then a restore brings back exactly the state before the change.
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
    if (::testing::Test::HasFailure()) return;
    Restore();
    PairState restored = State(s);
    EXPECT_TRUE(restored.SameFiles({reference.KonBak, reference.DatBak, {}, {}})) << what << ": restored another state";
    if (reference.KonBak == start.Kon) {
        EXPECT_EQ(restored.Imported, start.Imported) << what << ": the restore brought another import list";
    }
}

// The start files and what the writer and the next user leave on them; the child's work
// becomes the writer.
std::pair<PairState, PairState> Uninterrupted(const Scenario& s, const PairWriter& w) {
    ChildWork = w.Run;
    w.Start(s);
    PairState start = State(s);
    w.Run();
    w.Next();
    return {start, State(s)};
}

// strace stops the child at the n-th call of each system call in turn, so the kill lands
// after every prefix of the writer's system calls.
void KillAtEachSystemCall(const PairWriter& w) {
    if (!StraceWorks()) GTEST_SKIP() << "strace is not installed";
    Scenario s;
    const auto [start, reference] = Uninterrupted(s, w);
    ASSERT_FALSE(reference.SameFiles(start));

    w.Start(s);
    std::string trace = s.Dir() + "/../" + fs::path(s.Dir()).filename().string() + ".trace";
    int status = 0;
    if (!PassUnderStrace({"-o", trace}, status)) GTEST_SKIP() << "strace cannot attach here";
    std::map<std::string, int> seen;
    std::vector<std::string> calls = PassSyscalls(trace, seen);
    fs::remove(trace);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(calls.size(), 10u);
    w.Next();
    EXPECT_TRUE(State(s) == reference);

    const std::map<std::string, int> before = seen;
    int killed = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& name = calls[i];
        int nth = ++seen[name];
        std::string what = "killed at system call " + std::to_string(i + 1) + " of " +
                           std::to_string(calls.size()) + " (" + name + " #" + std::to_string(nth) + ")";
        SCOPED_TRACE(what);
        // strace shows itself as the tracer a moment before it traces: a start read it did
        // not see moves the kill one call on. Such a run is made again.
        for (int attempt = 0;; ++attempt) {
            w.Start(s);
            ASSERT_TRUE(PassUnderStrace({"-o", trace, "-e", "trace=" + name + ",getppid", "-e",
                                         "inject=" + name + ":signal=SIGKILL:when=" + std::to_string(nth)},
                                        status));
            auto expected = before.find(name);
            bool aligned = TracedBeforeMarker(trace, name) == (expected == before.end() ? 0 : expected->second);
            fs::remove(trace);
            if (aligned) break;
            ASSERT_LT(attempt, 10) << "strace never traced the start";
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";
        ++killed;
        ExpectPair(s, w, start, reference, what);
        if (::testing::Test::HasFailure()) break;
    }
    ChildWork = RunPass;
    EXPECT_EQ(killed, static_cast<int>(calls.size()));
    ::testing::Test::RecordProperty("kills", killed);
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
        pid_t child = StartPassChild(go);
        if (child <= 0) return 0;
        Release(go);
        WaitFor(child, &status, 0);
        times.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The child's work started and killed after `us` microseconds; true when the kill ended it.
bool KilledAfter(long us) {
    int go[2];
    pid_t child = StartPassChild(go);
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
    std::random_device seedSource;
    unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, runUs + runUs / 4);
    int kills = 0;
    for (int round = 0; round < rounds; ++round) {
        w.Start(s);
        kills += KilledAfter(delay(random));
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

    std::random_device seedSource;
    unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, passUs + passUs / 4);
    int kills = 0;
    for (int round = 0; round < 150; ++round) {
        WriteStartFiles(s);
        for (int attempt = 0; attempt < 2; ++attempt) kills += KilledAfter(delay(random));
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
