// A writer killed at each of its system calls in turn: the work runs in a forked child that
// strace stops at the n-th call of one system call with SIGKILL, once for every call the
// uninterrupted work makes, each time from the same start files.
#pragma once
#include <sys/types.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

bool StraceWorks();

// A child that waits for a byte on `go`, then runs `work` and exits 0.
pid_t StartWorkChild(int go[2], void (*work)());
void Release(int go[2]);                   // the start byte
// waitpid, again after a signal: a SIGCHLD handler without SA_RESTART must not cut the wait
// short (the child's stop and its continuation send SIGCHLD too).
pid_t WaitFor(pid_t pid, int* status, int options);

// Runs `work` in a child under strace with the given options; false when the attach failed.
// The child stops itself before the work and is continued only once strace holds it: a child
// that ran on while strace was still attaching would make system calls it never saw, and the
// counts of the kills would no longer match the trace.
bool RunUnderStrace(void (*work)(), const std::vector<std::string>& options, int& childStatus);

// The work's system calls in order, by name, from its start on; `before` counts those of each
// name traced before it (the end of the child's stop), which strace's "when" counts too.
std::vector<std::string> TracedSyscalls(const std::string& traceFile, std::map<std::string, int>& before);

struct KillTest {
    std::string Dir;                       // the test's directory; the trace goes beside it
    std::function<void()> Setup;           // writes the start files
    void (*Work)();                        // the writer, in the child
    std::function<void()> AfterWholeRun;   // checks after the traced run that was not killed
    std::function<void(const std::string& what)> AfterKill;   // checks after each kill
};
// Skips the test where strace is missing or cannot attach; stops at the first failure.
void KillAtEachSystemCall(const KillTest& t);
