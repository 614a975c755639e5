#include "support/syscall_kill.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

extern char** environ;
namespace fs = std::filesystem;

namespace {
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

bool Traced(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}

// Whether the allocator asks the kernel for memory depends on the heap the run starts with, so
// those calls do not repeat from one run to the next; they touch no file either.
bool Repeatable(const std::string& name) {
    for (const char* memory : {"brk", "mmap", "munmap", "mremap", "mprotect", "madvise", "futex"})
        if (name == memory) return false;
    return true;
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

}  // namespace

bool StraceWorks() { return system("strace -V >/dev/null 2>&1") == 0; }

pid_t StartWorkChild(int go[2], void (*work)()) {
    if (pipe(go) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(3);
        work();
        _exit(0);
    }
    close(go[0]);
    return child;
}

pid_t WaitFor(pid_t pid, int* status, int options) {
    pid_t r;
    do r = waitpid(pid, status, options);
    while (r < 0 && errno == EINTR);
    return r;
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

bool RunUnderStrace(void (*work)(), const std::vector<std::string>& options, int& childStatus) {
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A test run that is killed (a timeout) must not leave the child stopped for good.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(3);
        raise(SIGSTOP);
        getppid();                         // marks the start of the work in a trace
        work();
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

std::vector<std::string> TracedSyscalls(const std::string& traceFile, std::map<std::string, int>& before) {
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

// strace stops the child at the n-th call of each system call in turn, so the kill lands
// after every prefix of the writer's system calls.
void KillAtEachSystemCall(const KillTest& t) {
    if (!StraceWorks()) GTEST_SKIP() << "strace is not installed";
    t.Setup();
    std::string trace = t.Dir + "/../" + fs::path(t.Dir).filename().string() + ".trace";
    int status = 0;
    if (!RunUnderStrace(t.Work, {"-o", trace}, status)) GTEST_SKIP() << "strace cannot attach here";
    std::map<std::string, int> seen;
    std::vector<std::string> calls = TracedSyscalls(trace, seen);
    fs::remove(trace);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(calls.size(), 10u);
    t.AfterWholeRun();

    const std::map<std::string, int> before = seen;
    int killed = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& name = calls[i];
        int nth = ++seen[name];
        std::string what = "killed at system call " + std::to_string(i + 1) + " of " +
                           std::to_string(calls.size()) + " (" + name + " #" + std::to_string(nth) + ")";
        SCOPED_TRACE(what);
        // strace shows itself as the tracer a moment before it traces: a start read it did
        // not see moves the kill one call on. Such a run, and one whose tracer failed to
        // attach on a loaded machine, is made again.
        for (int attempt = 0;; ++attempt) {
            t.Setup();
            bool attached = RunUnderStrace(t.Work, {"-o", trace, "-e", "trace=" + name + ",getppid", "-e",
                                                    "inject=" + name + ":signal=SIGKILL:when=" + std::to_string(nth)},
                                           status);
            auto expected = before.find(name);
            bool aligned = attached && TracedBeforeMarker(trace, name) == (expected == before.end() ? 0 : expected->second);
            fs::remove(trace);
            if (aligned) break;
            ASSERT_LT(attempt, 10) << "strace never attached or never traced the start";
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed: "
            << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "signal " + std::to_string(WTERMSIG(status)));
        ++killed;
        t.AfterKill(what);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(killed, static_cast<int>(calls.size()));
    ::testing::Test::RecordProperty("kills", killed);
}
