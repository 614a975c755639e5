// Child processes on the headless platform: the call is recorded, the program really runs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include "platform/process.h"
#include "support/scenario.h"

namespace {
std::string MakeScript(const Scenario& s, const std::string& name, const std::string& body) {
    std::string text = "#!/bin/sh\n" + body;
    s.WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    chmod(s.Path(name).c_str(), 0755);
    return s.Path(name);
}

std::string FileText(const Scenario& s, const std::string& name) {
    std::vector<uint8_t> bytes = s.ReadFile(name);
    return std::string(bytes.begin(), bytes.end());
}

void Remember(int) {}
}  // namespace

TEST(RunProgram, ExecutesThePathItselfWithItsNameAsArgvZero) {
    Scenario s;
    std::string script = MakeScript(s, "zeige.sh", "printf '%s|' \"$0\" \"$@\" > out.txt\n");
    EXPECT_EQ(RunProgram(script, {"a b", "*", "$(echo x)"}), 0);
    EXPECT_EQ(FileText(s, "out.txt"), script + "|a b|*|$(echo x)|");
    ProgramRun run = LastProgramRun();
    EXPECT_EQ(run.Argv, (std::vector<std::string>{"zeige.sh", "a b", "*", "$(echo x)"}));
    EXPECT_EQ(s.Backend().Suspends(), 1);
    EXPECT_EQ(s.Backend().Resumes(), 1);
    // A binary sees the name as argv[0] (a script sees its path in $0, from the kernel).
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", "echo \"$0\" > name.txt"}), 0);
    EXPECT_EQ(FileText(s, "name.txt"), "sh\n");
}

TEST(RunProgram, EmptyPathStartsNothing) {
    Scenario s;
    EXPECT_EQ(RunProgram(""), 2);
    EXPECT_FALSE(LastProgramRun().Started);
    EXPECT_EQ(s.Backend().Suspends(), 0);
}

// The child gets default signal actions and nothing blocked, though we ignore ^C, ^\ and
// ^Z while it runs; afterwards our own handlers are back.
TEST(RunProgram, ChildStartsWithDefaultSignalsAndOursComeBack) {
    Scenario s;
    // Later cases in this process get the actions and the mask they had before.
    struct Restore {
        const int Signals[4] = {SIGINT, SIGQUIT, SIGTSTP, SIGCHLD};
        struct sigaction Old[4];
        sigset_t OldMask;
        Restore() {
            for (int i = 0; i < 4; ++i) sigaction(Signals[i], nullptr, &Old[i]);
            pthread_sigmask(SIG_SETMASK, nullptr, &OldMask);
        }
        ~Restore() {
            for (int i = 0; i < 4; ++i) sigaction(Signals[i], &Old[i], nullptr);
            pthread_sigmask(SIG_SETMASK, &OldMask, nullptr);
        }
    } restore;
    struct sigaction mine {};
    mine.sa_handler = Remember;
    sigemptyset(&mine.sa_mask);
    for (int sig : restore.Signals) sigaction(sig, &mine, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    std::string script = MakeScript(
        s, "signale.sh", "grep -E '^Sig(Ign|Blk)' /proc/$$/status | cut -f2 > out.txt\n");
    ASSERT_EQ(RunProgram(script), 0);
    std::string masks = FileText(s, "out.txt");
    ASSERT_EQ(masks.size(), 34u) << masks;
    uint64_t blockedMask = std::stoull(masks.substr(0, 16), nullptr, 16);
    uint64_t ignored = std::stoull(masks.substr(17, 16), nullptr, 16);
    EXPECT_EQ(blockedMask, 0u);
    // Only what we touch: whatever ignored the real-time signals before us is not ours.
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU})
        EXPECT_EQ(ignored & (uint64_t{1} << (sig - 1)), 0u) << sig;
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGCHLD}) {
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, Remember) << sig;
    }
}

TEST(RunProgram, ChildInheritsNoOpenFilesBeyondTheTerminal) {
    Scenario s;
    s.WriteFile("KONTO.KON", {1, 2, 3});
    int fd = open(s.Path("KONTO.KON").c_str(), O_RDONLY);  // as a file kept open would be
    ASSERT_GT(fd, 2);
    std::string script = MakeScript(
        s, "fds.sh", "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && echo offen > out.txt || echo zu > out.txt\n");
    ASSERT_EQ(RunProgram(script), 0);
    EXPECT_EQ(FileText(s, "out.txt"), "zu\n");
    close(fd);
}

TEST(RunProgram, AChildThatStopsItselfIsContinued) {
    Scenario s;
    std::string script = MakeScript(s, "stop.sh", "kill -TSTP $$\necho weiter > out.txt\n");
    ASSERT_EQ(RunProgram(script), 0);
    EXPECT_EQ(FileText(s, "out.txt"), "weiter\n");
    EXPECT_EQ(LastProgramRun().ExitStatus, 0);
}
