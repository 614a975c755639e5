#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include "account/account_file.h"
#include "account/booking_record.h"
#include "account/booking_table.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "support/scenario.h"

namespace fs = std::filesystem;

namespace {
// `count` bookings whose purpose and amounts carry the version number.
std::vector<uint8_t> Version(int version, int count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * BookingRecordSize);
    Real48 balance;
    for (int i = 0; i < count; ++i) {
        BookingRecord r;
        r.NR = static_cast<int16_t>(i + 1);
        r.DATUM = "150495";
        r.VERWENDUNGSZWECK = "Fassung " + std::to_string(version);
        r.EINNAHMEN = Real48::FromCents(100 * version + i);
        balance = r.EINNAHMEN + balance;
        r.KONTOSTAND = balance;
        EncodeBooking(r, &bytes[static_cast<size_t>(i) * BookingRecordSize]);
    }
    return bytes;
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
}  // namespace

TEST(DataSafety, AFailedSaveReportsTheErrorAndKeepsTheOldFile) {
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
    SetFileFaultHook(nullptr);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitCode(), 101);
    EXPECT_EQ(s.LastFatal().rfind("Runtime error 101", 0), 0u) << s.LastFatal();
    EXPECT_EQ(s.ReadFile("KONTO.KON"), old);
    EXPECT_EQ(AccountReplaceAttempts, 1) << "the way out must not try the save again";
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
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(NoMount);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(NoMount);
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) _exit(NoMount);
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
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    int outcome = WEXITSTATUS(status);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (outcome == NoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_NE(outcome, Changed) << "the account file changed";
    EXPECT_NE(outcome, WrongCode) << "no run-time error 101 was reported";
    EXPECT_NE(outcome, SaveWorked) << "the save did not run out of room";
    EXPECT_EQ(outcome, Kept);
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
                if (chdir(dir.c_str()) != 0) _exit(1);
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
                if (!DeleteAccountFiles("KONTO.KON")) continue;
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
