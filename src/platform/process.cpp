#include "platform/process.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {
ProgramRun Last;
// The child of the run in progress (0: none) and whether it owns the terminal's foreground.
pid_t Child = 0;
bool ChildHasTerminal = false;
struct termios HandoverModes;
bool HaveHandoverModes = false;
int ChildPipe[2] = {-1, -1};               // SIGCHLD wakes the wait through it

constexpr int TypedSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

void OnChildSignal(int) {
    int saved = errno;
    char b = 0;
    ssize_t ignored = write(ChildPipe[1], &b, 1);  // a full pipe already holds a wake-up
    (void)ignored;
    errno = saved;
}

int StartError(int err) {
    switch (err) {
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return 8;
    case ENOEXEC:
    case ELIBBAD: return 11;
    case ELOOP: return 3;
    case ETXTBSY: return 5;
    default: return RuntimeCodeFromErrno(err);
    }
}

// Foreground changes by a process in the background need SIGTTOU held off.
void SetForeground(pid_t group) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(STDIN_FILENO, group);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Termination while the child runs (SIGHUP, SIGTERM): the child gets the hang-up a closing
// terminal would send it, and the terminal comes back to us in the modes it was handed over in.
void EndChild() {
    if (Child <= 0) return;
    pid_t target = ChildHasTerminal ? -Child : Child;
    kill(target, SIGHUP);
    kill(target, SIGCONT);
    if (ChildHasTerminal) SetForeground(getpgrp());
    if (HaveHandoverModes) tcsetattr(STDIN_FILENO, TCSANOW, &HandoverModes);
    Child = 0;
}

// Only async-signal-safe calls between fork and exec: the parent may have other threads.
[[noreturn]] void ExecChild(const char* path, char* const argv[], bool takeTerminal, int errorFd) {
    if (takeTerminal) {
        setpgid(0, 0);
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        tcsetpgrp(STDIN_FILENO, getpid());
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGPIPE, SIGHUP, SIGTERM,
                    SIGWINCH})
        sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // the open account stays ours
    execv(path, argv);
    int err = errno;
    ssize_t ignored = write(errorFd, &err, sizeof err);
    (void)ignored;
    _exit(127);
}

// Forks and execs; returns the child's pid, or -1 with `err` set when it could not start.
pid_t Spawn(const char* path, char* const argv[], bool takeTerminal, int& err) {
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        err = errno;
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) ExecChild(path, argv, takeTerminal, errorPipe[1]);
    close(errorPipe[1]);
    if (pid < 0) {
        err = errno;
        close(errorPipe[0]);
        return -1;
    }
    if (takeTerminal) {
        setpgid(pid, pid);                 // also here: whichever side runs first wins
        SetForeground(pid);
    }
    ssize_t n;
    int childErr = 0;
    do {
        n = read(errorPipe[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    close(errorPipe[0]);
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        err = childErr;
        return -1;
    }
    return pid;
}

// Blocks until the child has ended. A child stopped by ^Z (one without job control of its
// own) is continued: there is no job control here to come back to it.
int WaitForEnd(pid_t pid, bool hasTerminal) {
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return 0;               // reaped elsewhere: it has ended
        if (r == pid && (WIFEXITED(status) || WIFSIGNALED(status))) return status;
        if (r == pid && WIFSTOPPED(status)) {
            if (hasTerminal) SetForeground(pid);
            kill(hasTerminal ? -pid : pid, SIGCONT);
            continue;
        }
        CurrentBackend().WaitChild(ChildPipe[0]);
        char buf[64];
        while (read(ChildPipe[0], buf, sizeof buf) > 0) {
        }
    }
}

std::vector<std::string> Arguments(const std::string& path, const std::vector<std::string>& args) {
    size_t slash = path.find_last_of('/');
    std::vector<std::string> argv{slash == std::string::npos ? path : path.substr(slash + 1)};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
}  // namespace

int RunProgram(const std::string& path, const std::vector<std::string>& args) {
    Last = ProgramRun{path, Arguments(path, args)};
    if (path.empty()) return Last.Error = 2;
    if (ChildPipe[0] < 0 && pipe2(ChildPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return Last.Error = StartError(errno);
    std::vector<char*> argv;
    for (std::string& a : Last.Argv) argv.push_back(a.data());
    argv.push_back(nullptr);

    PresentScreen();                       // what the child finds on the terminal
    bool terminal = CurrentBackend().Suspend() && isatty(STDIN_FILENO) &&
                    tcgetpgrp(STDIN_FILENO) == getpgrp();
    HaveHandoverModes = terminal && tcgetattr(STDIN_FILENO, &HandoverModes) == 0;

    struct sigaction ignore {}, onChild {}, oldTyped[3], oldChild;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(TypedSignals[i], &ignore, &oldTyped[i]);
    onChild.sa_handler = OnChildSignal;
    sigemptyset(&onChild.sa_mask);
    onChild.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &onChild, &oldChild);

    int err = 0;
    pid_t pid = Spawn(path.c_str(), argv.data(), terminal, err);
    if (pid > 0) {
        Child = pid;
        ChildHasTerminal = terminal;
        AddTerminationAction(EndChild);
        int status = WaitForEnd(pid, terminal);
        RemoveTerminationAction(EndChild);
        Child = 0;
        Last.Started = true;
        if (WIFEXITED(status)) Last.ExitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) Last.Signal = WTERMSIG(status);
    } else {
        Last.Error = StartError(err);
    }
    // Also after a failed exec: the child had already taken the terminal's foreground.
    if (terminal) SetForeground(getpgrp());

    sigaction(SIGCHLD, &oldChild, nullptr);
    for (int i = 0; i < 3; ++i) sigaction(TypedSignals[i], &oldTyped[i], nullptr);
    CurrentBackend().Resume();
    return Last.Error;
}

ProgramRun LastProgramRun() { return Last; }
void ResetLastProgramRun() { Last = ProgramRun{}; }
