#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include "account/account_file.h"
#include "account/account_pair.h"
#include "account/account_select.h"
#include "account/booking_record.h"
#include "account/booking_table.h"
#include "account/current_account.h"
#include "account/save_retry.h"
#include "account/standing_orders.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "winkit/fields.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {
// `count` bookings whose purpose and amounts carry the version number.
std::vector<uint8_t> Version(int version, int count) {
    return KonFile(ChainedBookings(count, [version](int i, BookingRecord& r) {
        r.DATUM = "150495";
        r.VERWENDUNGSZWECK = "Fassung " + std::to_string(version);
        r.EINNAHMEN = Real48::FromCents(100 * version + i - 1);
    }));
}

std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int AccountReplaceAttempts = 0;
int FailAccountReplace(const char* op, const std::string& name) {
    bool account = name.size() >= 4 && name.compare(name.size() - 4, 4, ".KON") == 0;
    if (std::strcmp(op, "replace") != 0 || !account) return 0;
    ++AccountReplaceAttempts;
    return 101;
}

std::string MakeTempDir() {
    char pattern[] = "/tmp/finoza-safety-XXXXXX";
    char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

// In a child process, which ends with _exit or a kill and so never runs the scenario's
// destructor: it works in `dir`, and the scenario's own directory goes at once.
bool WorkIn(const Scenario& s, const std::string& dir) {
    if (chdir(dir.c_str()) != 0) return false;
    std::error_code ec;
    fs::remove_all(s.Dir(), ec);
    return true;
}

// Maps the caller's own user and group into the user namespace it just made: unmapped, it
// could create no file at all (EOVERFLOW).
bool MapOwnIds(uid_t uid, gid_t gid) {
    auto put = [](const char* path, const std::string& text) {
        std::ofstream out(path);
        out << text;
        out.close();
        return static_cast<bool>(out);
    };
    return put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") &&
           put("/proc/self/setgroups", "deny") &&
           put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
}

// In a child process: a private mount namespace with a 64 KB tmpfs on `dir` (as a user, in a
// user namespace of its own).
bool MountSmallTmpfs(const std::string& dir) {
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !MapOwnIds(uid, gid)) return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// The child's exit code (-1 when a signal ended it); the directory goes either way.
int ChildOutcome(pid_t child, const std::string& dir) {
    int status = 0;
    pid_t got = waitpid(child, &status, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return got == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

// No temporary of a save is left (backups, hidden as well, may be).
bool NoTemporaries(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name[0] == '.' && name.find(".tmp") != std::string::npos) return false;
    }
    return true;
}

// A save that fails while the entry is open says so and offers another try: declined, the
// program ends with the run-time error report as before; accepted once the fault is gone, the
// bookings are saved and the entry goes on.
TEST(DataSafety, AFailedSaveAsksToTryAgainBeforeItGivesUp) {
    struct Case { const char* name; std::string answer; bool fixed; bool ends; };
    const Case cases[] = {
        {"declined", "N", false, true},
        {"Esc", "\x1B", false, true},
        {"tried again, still failing, then declined", "JN", false, true},
        {"tried again after making room", "J", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::vector<uint8_t> old = Version(1, 2);
        s.WriteFile("KONTO.KON", old);
        s.SetDate(1995, 4, 15);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(2, 2);
        s.Type("0104\rNeu\r5\r\r");
        s.WaitIdle();
        AccountReplaceAttempts = 0;
        SetFileFaultHook(FailAccountReplace);
        s.Type("V");
        s.WaitIdle();
        ASSERT_FALSE(s.Ended());
        EXPECT_TRUE(s.AnyRowContains(Cp("Speichern nicht möglich: Datenträger voll"))) << s.Dump();
        EXPECT_TRUE(s.AnyRowContains("Datei: KONTO.KON"));
        EXPECT_TRUE(s.AnyRowContains("Noch einmal versuchen (J/N) ==>"));
        if (c.fixed) SetFileFaultHook(nullptr);
        for (char key : c.answer) {
            s.Type(std::string(1, key));
            s.WaitIdle();
        }
        SetFileFaultHook(nullptr);
        EXPECT_EQ(s.Ended(), c.ends);
        EXPECT_TRUE(NoTemporaries(s.Dir()));
        if (c.ends) {
            EXPECT_EQ(s.ExitCode(), 101);
            EXPECT_EQ(s.LastFatal().rfind("Runtime error 101 at SaveBookings", 0), 0u) << s.LastFatal();
            EXPECT_EQ(s.ReadFile("KONTO.KON"), old);
            EXPECT_EQ(AccountReplaceAttempts, static_cast<int>(c.answer.size())) << "one try per answer";
        } else {
            EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 3 * BookingRecordSize);
            EXPECT_FALSE(s.AnyRowContains("ACHTUNG"));
        }
    }
}

// The question keeps the box's white on red even when the screen beneath left the field
// readers in another style (a print leaves them black on grey), and gives that style back.
TEST(DataSafety, TheRetryQuestionTakesTheBoxColours) {
    Scenario s;
    bool again = true;
    FieldStyle after;
    s.Run([&] {
        SetFieldReaderStyle(FieldStyle{0x70, 0x70, 0x70});
        again = AskToRetrySave(101, "KONTO.KON");
        after = FieldReaderStyle();
    });
    s.WaitIdle();
    EXPECT_EQ(s.Text(10, 16, 11), "Noch einmal") << s.Dump();
    EXPECT_EQ(s.Attr(10, 16), 0x4F);
    s.Type("N");
    s.WaitIdle();
    ASSERT_TRUE(s.Ended());
    EXPECT_FALSE(again);
    EXPECT_EQ(after.FieldAttr, 0x70);
}

// A real full disk: a small tmpfs in a mount namespace of a child process, filled up so that
// the save runs out of room halfway through its temporary file.
TEST(DataSafety, AFullDiskKeepsTheOldFile) {
    enum Outcome { Kept = 0, Changed = 1, WrongCode = 2, SaveWorked = 3, NoMount = 77 };
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!MountSmallTmpfs(dir)) _exit(NoMount);
        if (chdir(dir.c_str()) != 0) _exit(NoMount);
        static std::vector<uint8_t> old = Version(1, 300);   // 15900 bytes
        Spit("KONTO.KON", old);
        // Fill the disk, then give back two pages: less than the new file needs.
        int fill = open("FILL", O_WRONLY | O_CREAT, 0600);
        std::vector<char> page(4096, 'x');
        while (write(fill, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {}
        off_t size = lseek(fill, 0, SEEK_END);
        if (ftruncate(fill, size - size % 4096 - 2 * 4096) != 0) _exit(NoMount);
        close(fill);
        SetExitHook([](int code) {
            if (code != 101 || LastFatalReport().rfind("Runtime error 101", 0) != 0) _exit(WrongCode);
            _exit(Slurp("KONTO.KON") == old ? Kept : Changed);
        });
        if (!OpenAccountFile("KONTO.KON")) _exit(NoMount);
        LoadBookingsFrom(Version(2, 301));
        SaveBookings();
        _exit(SaveWorked);
    }
    int outcome = ChildOutcome(child, dir);
    ASSERT_GE(outcome, 0) << "the child ended by a signal";
    if (outcome == NoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_NE(outcome, Changed) << "the account file changed";
    EXPECT_NE(outcome, WrongCode) << "no run-time error 101 was reported";
    EXPECT_NE(outcome, SaveWorked) << "the save did not run out of room";
    EXPECT_EQ(outcome, Kept);
}

// The standing-order editor and the browser ask the same way, naming the file that failed.
TEST(DataSafety, EditorAndBrowserAskToTryAgainToo) {
    struct Case { const char* name; int heading, item; std::string keys; const char* file; const char* place; };
    const Case cases[] = {
        {"standing-order editor", 3, 1, "\x1B", "KONTO.DAT", "SaveStandingOrders"},
        // A change: an unchanged account is not written.
        {"browser", 2, 3, "\r\r\r7\r\r\r", "KONTO.KON", "SaveBookings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("KONTO.KON", Version(1, 2));
        s.WriteFile("KONTO.DAT", std::vector<uint8_t>(9240, 0));
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(c.heading, c.item);
        s.WaitIdle();
        static std::string failing;
        failing = c.file;
        SetFileFaultHook([](const char* op, const std::string& name) {
            return std::strcmp(op, "replace") == 0 && name == failing ? 101 : 0;
        });
        s.Type(c.keys);
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains(std::string("Datei: ") + c.file)) << s.Dump();
        s.Type("N");
        s.WaitIdle();
        SetFileFaultHook(nullptr);
        ASSERT_TRUE(s.Ended());
        EXPECT_NE(s.LastFatal().find(c.place), std::string::npos) << s.LastFatal();
        EXPECT_EQ(s.ReadFile("KONTO.DAT"), std::vector<uint8_t>(9240, 0));
        EXPECT_EQ(s.ReadFile("KONTO.KON"), Version(1, 2));
    }
}

// The debiting writes its note before the account: a failure there asks too, and the second
// try books the due standing orders as if nothing had happened.
TEST(DataSafety, TheDebitingsNoteAsksToTryAgain) {
    Scenario s;
    s.WriteFile("KONTO.KON", Version(1, 2));
    s.WriteFile("KONTO.DAT", DatFile({Order("", "Miete", 0, 500, "M", "01.04.1995")}));
    s.SetDate(1995, 4, 15);
    s.Start({"KONTO"});
    s.WaitIdle();
    SetFileFaultHook([](const char* op, const std::string& name) {
        return std::strcmp(op, "replace") == 0 && name.ends_with(".neu") ? 101 : 0;
    });
    s.Pick(2, 2);
    s.WaitIdle();
    SetFileFaultHook(nullptr);
    ASSERT_FALSE(s.Ended()) << s.LastFatal();
    EXPECT_TRUE(s.AnyRowContains("Datei: KONTO.DAT.neu")) << s.Dump();
    EXPECT_EQ(s.ReadFile("KONTO.KON"), Version(1, 2));
    s.Type("J");
    s.WaitIdle();
    ASSERT_FALSE(s.Ended()) << s.LastFatal();
    EXPECT_EQ(KonRecords(s.ReadFile("KONTO.KON")).size(), 3u);
    EXPECT_EQ(DatSlot(s.ReadFile("KONTO.DAT"), 1).WANN.Text(), "01.05.1995");
    EXPECT_FALSE(s.FileExists("KONTO.DAT.neu"));
    EXPECT_TRUE(NoTemporaries(s.Dir()));
}

// The same on a real full disk, in the entry: the box comes, nothing is left half-written, and
// once the user has made room the second try saves.
TEST(DataSafety, OnAFullDiskTheEntryWaitsForRoomAndSaves) {
    enum Outcome { Saved = 0, NoBox = 1, Changed = 2, TempLeft = 3, NotSaved = 4, NoMount = 77 };
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!MountSmallTmpfs(dir)) _exit(NoMount);
        Scenario s;
        if (!WorkIn(s, dir)) _exit(NoMount);
        std::vector<uint8_t> old = Version(1, 300);
        Spit("KONTO.KON", old);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(2, 2);
        s.Type("0104\rNeu\r5\r\r");
        s.WaitIdle();
        int fill = open("FILL", O_WRONLY | O_CREAT, 0600);
        std::vector<char> page(4096, 'x');
        while (write(fill, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {}
        off_t size = lseek(fill, 0, SEEK_END);
        if (ftruncate(fill, size - size % 4096 - 2 * 4096) != 0) _exit(NoMount);
        close(fill);
        s.Type("V");
        s.WaitIdle();
        if (s.Ended() || !s.AnyRowContains("Speichern nicht m\x94glich")) _exit(NoBox);
        if (Slurp("KONTO.KON") != old) _exit(Changed);
        if (!NoTemporaries(".")) _exit(TempLeft);
        unlink("FILL");
        s.Type("J");
        s.WaitIdle();
        if (s.Ended() || Slurp("KONTO.KON").size() != 301 * BookingRecordSize) _exit(NotSaved);
        _exit(NoTemporaries(".") ? Saved : TempLeft);
    }
    int outcome = ChildOutcome(child, dir);
    ASSERT_GE(outcome, 0) << "the child ended by a signal";
    if (outcome == NoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_NE(outcome, NoBox) << "no question on the full disk";
    EXPECT_NE(outcome, Changed) << "the account changed";
    EXPECT_NE(outcome, TempLeft) << "a temporary file was left";
    EXPECT_NE(outcome, NotSaved) << "the second try did not save";
    EXPECT_EQ(outcome, Saved);
}

// Killed at some moment of a save, the program leaves either the old or the new file.
TEST(DataSafety, KilledDuringASaveLeavesOneOfTheSavedVersions) {
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    std::string file = dir + "/KONTO.KON";
    const int versions = 3;
    std::vector<std::vector<uint8_t>> valid;
    for (int v = 0; v < versions; ++v) valid.push_back(Version(v, 400));
    Spit(file, valid[0]);

    std::random_device seedSource;
    unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            if (!OpenAccountFile(file)) _exit(1);
            for (int v = 0;; v = (v + 1) % versions) {
                LoadBookingsFrom(valid[static_cast<size_t>(v)]);
                char mark = 's';
                if (write(pipeFds[1], &mark, 1) != 1) _exit(1);
                SaveBookings();
            }
        }
        close(pipeFds[1]);
        // The child announces each save as it starts it; kill it after a random number of them.
        int starts = std::uniform_int_distribution<int>(1, 4)(random);
        char mark;
        for (int i = 0; i < starts; ++i) ASSERT_EQ(read(pipeFds[0], &mark, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        std::vector<uint8_t> now = Slurp(file);
        bool isValid = false;
        for (const auto& v : valid) isValid = isValid || now == v;
        ASSERT_TRUE(isValid) << "round " << round << ": a damaged file of " << now.size() << " bytes";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

namespace {
int StepsBeforeKill = 0;
int KillAtStep(const char* op, const std::string&) {
    bool step = std::strcmp(op, "delete") == 0 || std::strcmp(op, "create") == 0;
    if (step && --StepsBeforeKill < 0) raise(SIGKILL);
    return 0;
}

void MakeAccount(const std::string& dir) {
    Spit(dir + "/KONTO.KON", Version(1, 3));
    Spit(dir + "/KONTO.DAT", std::vector<uint8_t>(9240, 7));
}

// Standing orders beside no account, or beside a new, empty one that would inherit them.
bool Orphaned(const std::string& dir) {
    std::error_code ec;
    uintmax_t kon = fs::file_size(dir + "/KONTO.KON", ec);
    return fs::exists(dir + "/KONTO.DAT") && (ec || kon == 0);
}
}  // namespace

// Deleting an account, and creating one over it, never leaves its standing orders behind
// without it, wherever the program is killed: at each deletion or creation in turn, and at
// random instants.
TEST(DataSafety, AKilledDeletionLeavesNoOrphanStandingOrders) {
    struct Case { const char* name; int heading, item; std::string typed; };
    const Case cases[] = {{"Loeschen", 2, 4, "K\r"}, {"Neu over it, WEITER", 2, 1, "konto\r"}};
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            MakeAccount(dir);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Scenario s;
                if (!WorkIn(s, dir)) _exit(1);
                s.Start();
                s.WaitIdle();
                StepsBeforeKill = step;
                SetFileFaultHook(KillAtStep);
                s.Pick(c.heading, c.item);
                s.Type(c.typed);
                s.Press(K::Home);
                s.Press(K::Enter);
                s.WaitIdle();
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0);
            EXPECT_FALSE(Orphaned(dir));
        }
    }
    std::random_device seedSource;
    unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        MakeAccount(dir);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(1);
            for (;;) {
                if (!DeleteAccountPair("KONTO.KON")) continue;
                MakeAccount(".");
            }
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_FALSE(Orphaned(dir)) << "round " << round;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

namespace {
struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}
int Mode(const std::string& path) { return static_cast<int>(StatOf(path).st_mode & 07777); }
}  // namespace

// A standing-order file the program creates is as private as its account; a file that exists
// keeps its mode, and a save by root keeps owner and group.
TEST(DataSafety, NewStandingOrdersTakeTheAccountsModeAndSavesKeepTheOwner) {
    Scenario s;
    mode_t old = umask(077);
    CreateAccountFile("PELTO.KON");
    RunStandingOrders(true);
    umask(old);
    EXPECT_EQ(Mode(s.Path("PELTO.KON")), 0600);
    EXPECT_EQ(Mode(s.Path("PELTO.DAT")), 0600);

    s.WriteFile("KONTO.KON", Version(1, 2));
    chmod(s.Path("KONTO.KON").c_str(), 0640);
    ASSERT_TRUE(OpenAccountFile("KONTO.KON"));
    RunStandingOrders(true);
    EXPECT_EQ(Mode(s.Path("KONTO.DAT")), 0640);
    chmod(s.Path("KONTO.DAT").c_str(), 0604);
    SaveStandingOrders();
    EXPECT_EQ(Mode(s.Path("KONTO.DAT")), 0604);

    if (geteuid() != 0) return;            // only root may give a file away
    ASSERT_EQ(chown(s.Path("KONTO.KON").c_str(), 65534, 65534), 0);
    std::remove(s.Path("KONTO.DAT").c_str());
    RunStandingOrders(true);
    LoadBookings();
    SaveBookings();
    for (const char* name : {"KONTO.KON", "KONTO.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StatOf(s.Path(name)).st_uid, 65534u);
        EXPECT_EQ(StatOf(s.Path(name)).st_gid, 65534u);
    }
}

// A linked account is saved through the link: the link stays, the file it names gets the
// bookings, and the temporary lies beside that file.
TEST(DataSafety, ASymlinkedAccountIsWrittenThroughToItsTarget) {
    Scenario s;
    fs::create_directory(s.Path("sync"));
    s.WriteFile("sync/REAL.KON", Version(1, 2));
    fs::create_symlink("sync/REAL.KON", s.Path("KONTO.KON"));
    fs::create_symlink(s.Path("KONTO.KON"), s.Path("ZWEIT.KON"));   // a link to the link
    const char* const names[] = {"KONTO.KON", "ZWEIT.KON"};
    int version = 2;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(OpenAccountFile(name));
        LoadBookingsFrom(Version(version, 3));
        SaveBookings();
        EXPECT_TRUE(fs::is_symlink(s.Path("KONTO.KON")));
        EXPECT_TRUE(fs::is_symlink(s.Path("ZWEIT.KON")));
        EXPECT_EQ(s.ReadFile("sync/REAL.KON"), Version(version, 3));
        ++version;
    }
    for (const auto& e : fs::directory_iterator(s.Dir()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

namespace {
std::vector<uint8_t> DatNamed(const std::string& klartext) {
    StandingOrderEntry e;
    e.KLARTEXT = klartext;
    return DatFile(std::vector<StandingOrderEntry>(StandingOrderSlots, e));
}
}  // namespace

// Accounts whose names differ only in case each take their own standing orders; where no file
// has the account's spelling and several match, none is taken.
TEST(DataSafety, CaseTwinsTakeTheirOwnStandingOrdersOrNone) {
    Scenario s;
    for (const char* name : {"GELD.KON", "geld.kon", "Geld.Kon", "HAUS.KON"}) s.WriteFile(name, Version(1, 1));
    for (const char* name : {"GELD.DAT", "geld.dat", "haus.DAT", "Haus.dat"}) s.WriteFile(name, DatNamed(name));
    struct Case { const char* account; const char* partner; };
    const Case cases[] = {{"GELD.KON", "GELD.DAT"}, {"geld.kon", "geld.dat"}, {"Geld.Kon", ""}, {"HAUS.KON", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(StandingOrdersAmbiguous(c.account), *c.partner == 0);
        if (*c.partner == 0) continue;
        EXPECT_EQ(StandingOrderPartner(c.account), c.partner);
        ASSERT_TRUE(OpenAccountFile(c.account));
        RunStandingOrders(true);
        EXPECT_EQ(StandingOrder(1).KLARTEXT.Text(), c.partner);
    }
    EXPECT_TRUE(NameIsAmbiguous("Geld.KON"));
    EXPECT_EQ(ResolveName("Geld.KON"), "Geld.KON");
    EXPECT_TRUE(FileExists("Geld.KON"));
    EXPECT_FALSE(OpenAccountFile("Geld.KON"));
    EXPECT_EQ(ResolveName("haus.kon"), "HAUS.KON") << "one match is taken as before";
}

// geld.kon beside GELD.KON finds only GELD.DAT: that file is GELD.KON's own, so the screens
// refuse geld.kon instead of booking GELD's standing orders into it; a file no twin claims is
// still taken in any case.
TEST(DataSafety, AStandingOrderFileOfACaseTwinIsNotTaken) {
    Scenario s;
    for (const char* name : {"GELD.KON", "geld.kon", "haus.kon"}) s.WriteFile(name, Version(1, 1));
    const std::vector<uint8_t> geldDat = DatFile({Order("", "Miete GELD", 0, 500, "M", "01.04.1995")});
    s.WriteFile("GELD.DAT", geldDat);
    s.WriteFile("HAUS.DAT", DatNamed("HAUS.DAT"));
    EXPECT_TRUE(StandingOrdersOfATwin("geld.kon"));
    EXPECT_FALSE(StandingOrdersOfATwin("GELD.KON"));
    EXPECT_FALSE(StandingOrdersOfATwin("haus.kon"));
    EXPECT_EQ(StandingOrderPartner("haus.kon"), "HAUS.DAT");
    s.SetDate(1995, 4, 15);
    s.Start({"geld.kon"});
    s.WaitIdle();
    s.Pick(2, 2);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains(Cp("Die Abkürzungsdatei gehört einem anderen Konto"))) << s.Dump();
    s.Type(" ");
    s.WaitIdle();
    EXPECT_EQ(s.ReadFile("geld.kon"), Version(1, 1));
    EXPECT_EQ(s.ReadFile("GELD.DAT"), geldDat);
}

TEST(DataSafety, ScreensRefuseAnAccountWithAmbiguousStandingOrders) {
    struct Case { const char* name; int heading, item; std::string typed; bool confirm; };
    const Case cases[] = {
        {"Einlesen", 2, 2, "", false},
        {"Aendern", 2, 3, "", false},
        {"Abkuerzungen", 3, 1, "", false},
        {"Loeschen", 2, 4, "H\r", true},
        {"Neu over it", 2, 1, "haus\r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.WriteFile("HAUS.KON", Version(1, 1));
        for (const char* name : {"haus.DAT", "Haus.dat"}) s.WriteFile(name, DatNamed(name));
        s.Start({"HAUS"});
        s.WaitIdle();
        s.Pick(c.heading, c.item);
        s.Type(c.typed);
        if (c.confirm) {
            s.Press(K::Home);
            s.Press(K::Enter);
        }
        s.WaitIdle();
        EXPECT_TRUE(s.AnyRowContains(Cp("Mehrere Abkürzungsdateien passen zu diesem Konto"))) << s.Dump();
        s.Type(" ");
        s.WaitIdle();
        EXPECT_EQ(s.ReadFile("HAUS.KON"), Version(1, 1));
        for (const char* name : {"haus.DAT", "Haus.dat"}) EXPECT_EQ(s.ReadFile(name), DatNamed(name));
    }
}

// A new account's name is a file name in the current directory: "/" is refused like any other
// refused key, so neither A/B nor ../X reaches another directory.
TEST(DataSafety, TheNameDialogRefusesASlash) {
    struct Case { const char* typed; const char* created; };
    const Case cases[] = {{"A/B", "AB.KON"}, {"../X", "..X.KON"}, {"/", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Scenario s;
        s.Start();
        s.WaitIdle();
        s.Pick(2, 1);
        s.WaitIdle();
        int bells = s.Bells();
        s.Type(c.typed);
        s.Type("\r");
        s.WaitIdle();
        EXPECT_EQ(s.Bells() - bells, 1);
        if (c.created) {
            EXPECT_TRUE(s.FileExists(c.created)) << s.Dump();
        } else {
            EXPECT_TRUE(s.AnyRowContains("Name eingeben")) << "an empty name asks again";
        }
        EXPECT_FALSE(fs::exists(fs::path(s.Dir()).parent_path() / "X.KON"));
        size_t files = 0;
        for (const auto& e : fs::directory_iterator(s.Dir())) files += e.is_regular_file();
        EXPECT_EQ(files, c.created ? 1u : 0u);
    }
}

namespace {
void ExpectNumberedAndChained(const std::vector<uint8_t>& file, size_t count) {
    ASSERT_EQ(file.size(), count * BookingRecordSize);
    Real48 p;
    for (size_t i = 0; i < count; ++i) {
        BookingRecord r = DecodeBooking(&file[i * BookingRecordSize]);
        ASSERT_EQ(r.NR, static_cast<int16_t>(i + 1)) << "record " << i + 1;
        p = (r.EINNAHMEN - r.AUSGABEN) + p;
        ASSERT_EQ(r.KONTOSTAND.Bytes(), p.Bytes()) << "record " << i + 1;
    }
}
}  // namespace

// The browser works on the first 600 bookings of a longer account; a deletion or correction
// renumbers and re-chains the bookings behind them too, touching no other byte of them.
TEST(DataSafety, BookingsBehindTheTableAreRenumberedAndRechained) {
    struct Case { const char* name; std::vector<K> keys; std::string typed; size_t count; };
    const Case cases[] = {
        {"deletion", {K::Del}, "J", 649},
        {"correction", {K::Enter}, "\r\r350\r\r\r", 650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::vector<uint8_t> file = Version(1, 650);
        file[640 * BookingRecordSize + 20] = 0x5A;    // behind the purpose's length: kept
        s.WriteFile("KONTO.KON", file);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(2, 3);
        s.WaitIdle();
        for (K k : c.keys) s.Press(k);
        s.Type(c.typed);
        s.WaitIdle();
        std::vector<uint8_t> after = s.ReadFile("KONTO.KON");
        ExpectNumberedAndChained(after, c.count);
        size_t moved = 650 - c.count;            // the deletion moved it one record forward
        EXPECT_EQ(after[(640 - moved) * BookingRecordSize + 20], 0x5A);
    }
}

// The debiting's note beside the account needs a name of its own: a long account name must
// not make it too long for the file system, counted in the bytes stored on disk.
TEST(DataSafety, AnAccountWithALongNameBooksItsDueStandingOrders) {
    struct Case { const char* name; std::string cp437, native; };
    std::string umlauts;
    for (int i = 0; i < 125; ++i) umlauts += "\u00c4";
    const Case cases[] = {
        {"251 characters", std::string(247, 'A') + ".KON", std::string(247, 'A') + ".KON"},
        {"255 characters", std::string(251, 'A') + ".KON", std::string(251, 'A') + ".KON"},
        {"umlauts take two bytes each", std::string(125, '\x8E') + ".KON", umlauts + ".KON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string dat = c.native.substr(0, c.native.size() - 3) + "DAT";
        s.WriteFile(c.native, Version(1, 2));
        s.WriteFile(dat, DatFile({Order("", "Miete", 0, 500, "M", "01.04.1995")}));
        s.SetDate(1995, 4, 15);
        s.Start({c.cp437});
        s.WaitIdle();
        s.Pick(2, 2);
        s.WaitIdle();
        ASSERT_FALSE(s.Ended()) << s.LastFatal();
        EXPECT_EQ(KonRecords(s.ReadFile(c.native)).size(), 3u);
        EXPECT_EQ(DatSlot(s.ReadFile(dat), 1).WANN.Text(), "01.05.1995");
        for (const auto& e : fs::directory_iterator(s.Dir()))
            EXPECT_FALSE(e.path().string().ends_with(".neu")) << "the note is left";
    }
}

// A standing-order file we may not write is refused before anything is booked, with run-time
// error 5, as an account file we may not write is refused.
TEST(DataSafety, AReadOnlyStandingOrderFileIsRefusedBeforeWriting) {
    enum Outcome { Refused = 0, NotEnded = 1, WrongReport = 2, Changed = 3, Setup = 4 };
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    std::vector<uint8_t> dat(size_t{StandingOrderSlots} * StandingOrderRecordSize);
    StandingOrderEntry due;
    due.KLARTEXT = "Miete";
    due.AUSGABEN = Real48::FromCents(50000);
    due.WANN = "01.03.1995";
    EncodeStandingOrder(due, dat.data());
    for (int k = 1; k < StandingOrderSlots; ++k)
        EncodeStandingOrder(StandingOrderEntry{}, &dat[size_t(k) * StandingOrderRecordSize]);
    const std::vector<uint8_t> kon = Version(1, 2);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Spit(dir + "/KONTO.KON", kon);
        Spit(dir + "/KONTO.DAT", dat);
        chmod((dir + "/KONTO.DAT").c_str(), 0444);
        // Root writes any file: the program runs as an ordinary user here.
        if (geteuid() == 0) {
            for (const std::string& p : {dir, dir + "/KONTO.KON", dir + "/KONTO.DAT"})
                if (chown(p.c_str(), 65534, 65534) != 0) _exit(Setup);
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(Setup);
        }
        Scenario s;
        if (!WorkIn(s, dir)) _exit(Setup);
        s.SetDate(1995, 4, 15);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(2, 2);
        s.WaitIdle();
        if (!s.Ended()) _exit(NotEnded);
        if (s.ExitCode() != 5 || s.LastFatal().rfind("Runtime error 005 at RunStandingOrders", 0) != 0)
            _exit(WrongReport);
        _exit(Slurp("KONTO.KON") == kon && Slurp("KONTO.DAT") == dat && NoTemporaries(".") ? Refused : Changed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::error_code ec;
    fs::remove_all(dir, ec);
    EXPECT_EQ(WEXITSTATUS(status), Refused) << "1 not ended, 2 wrong report, 3 files changed, 4 set-up";
}

// A hang-up or SIGTERM in the standing-order editor keeps the edits, as Esc would: the finished
// fields are saved, the one being typed keeps its old value. Once the editor is left, the
// action is gone.
TEST(DataSafety, TerminationInTheStandingOrderEditorSavesTheEdits) {
    const std::vector<uint8_t> empty = DatNamed("");
    {
        Scenario s;
        s.WriteFile("KONTO.KON", Version(1, 2));
        s.WriteFile("KONTO.DAT", empty);
        s.Start({"KONTO"});
        s.WaitIdle();
        s.Pick(3, 1);
        s.Type("\r7\r");                   // the credit limit
        s.Press(K::Down);
        s.Type("\r-MI\rMie");              // KÜRZEL done, KLARTEXT being typed
        s.WaitIdle();
        RunTerminationActions();           // the worker is blocked on the keyboard
        std::vector<uint8_t> dat = s.ReadFile("KONTO.DAT");
        ASSERT_EQ(dat.size(), empty.size());
        StandingOrderEntry first = DecodeStandingOrder(dat.data());
        EXPECT_EQ(first.CreditLimitField.Bytes(), Real48::FromCents(700).Bytes());
        EXPECT_EQ(first.KÜRZEL.Text(), "-MI");
        EXPECT_EQ(first.KLARTEXT.Text(), "");
    }
    Scenario s;
    s.WriteFile("KONTO.KON", Version(1, 2));
    s.WriteFile("KONTO.DAT", empty);
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(3, 1);
    s.Type("\r7\r");
    s.Press(K::Esc);
    s.WaitIdle();
    s.WriteFile("KONTO.DAT", DatNamed("behind its back"));
    RunTerminationActions();
    EXPECT_EQ(s.ReadFile("KONTO.DAT"), DatNamed("behind its back"));
}

// Every save of an account and of its standing orders keeps the file before it as a hidden
// backup, which is no account and which the picker does not list.
TEST(DataSafety, SavesKeepTheStateBeforeThemAsABackup) {
    Scenario s;
    const std::vector<uint8_t> kon = Version(1, 2), dat = DatNamed("vorher");
    s.WriteFile("KONTO.KON", kon);
    s.WriteFile("KONTO.DAT", dat);
    s.Start({"KONTO"});
    s.WaitIdle();
    s.Pick(2, 2);
    s.Type("0302\rNeu\r5\r\r");
    s.WaitIdle();
    s.Type("V");
    s.WaitIdle();
    EXPECT_EQ(s.ReadFile(".KONTO.KON.bak"), kon);
    EXPECT_EQ(s.ReadFile(".KONTO.DAT.bak"), dat);
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 3 * BookingRecordSize);
    for (const char* name : {"KONTO.KON", "KONTO.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(BackupExists(name));
        EXPECT_FALSE(IsAccountFile(BackupName(name)));
    }
    SetPickerMask("*.*");
    s.Pick(1, 0);
    s.WaitIdle();
    EXPECT_TRUE(s.AnyRowContains("KONTO.KON")) << s.Dump();
    EXPECT_FALSE(s.AnyRowContains(".bak"));
    s.Press(K::Esc);
    s.WaitIdle();
    ASSERT_TRUE(RestoreBackup("KONTO.KON"));
    EXPECT_EQ(s.ReadFile("KONTO.KON"), kon);
}
