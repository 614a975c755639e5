#include "platform/printer.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include "platform/files.h"
#include "platform/runtime.h"

extern char** environ;

namespace {
struct StandInSlot {
    std::mutex Mutex;
    PrinterStandIn* Installed = nullptr;
};
StandInSlot& Slot() {
    static auto* slot = new StandInSlot;   // outlives the print thread at exit
    return *slot;
}
PrinterStandIn* InstalledStandIn() {
    std::lock_guard lock(Slot().Mutex);
    return Slot().Installed;
}

PrinterStatus FromErrno(int err) { return PrinterStatus{err, 0, {}}; }

// Needs at least one word, as argv[0] names the program, looked up along PATH. On success the
// handle owns the pipe's write end and the process until ClosePrinter; on failure it is left
// untouched.
PrinterStatus SpawnCommand(const std::vector<std::string>& words, PrinterHandle& printer) {
    int fds[2];
    // Without O_CLOEXEC the command would inherit the write end too and never see end of input.
    // The dup2 copy on its stdin does not carry the flag and survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return FromErrno(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // Spoolers report on stdout ("request id is ..."); that must not land on the screen.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The signal mask and ignored signals pass through exec. A caller that ran
    // BlockSignalsInThisThread would otherwise start a command that SIGTERM or SIGPIPE cannot
    // reach.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While this process kept a read end, writing to a command that has exited would fill the pipe
    // and block instead of giving EPIPE.
    close(fds[0]);
    // posix_spawnp returns the error number itself, so rc is used and not errno.
    if (rc != 0) {
        close(fds[1]);
        return FromErrno(rc);
    }
    printer.Fd = fds[1];
    printer.Pid = pid;
    return {};
}

// Wildcards and ~ are not listed: they reach a directly started command literally.
bool IsShellSyntax(char c) {
    switch (c) {
    case '<': case '>': case '|': case ';': case '&': case '$': case '`': return true;
    default: return false;
    }
}
}  // namespace

std::string PrinterTargetName() {
    if (InstalledStandIn()) return "(Test)";
    std::string target = GetEnv("FINOZA_PRINTER");
    if (!target.empty()) return target;
    if (access("/dev/lp0", W_OK) == 0) return "/dev/lp0";
    return {};
}

PrinterFormat PrinterFormatFor(const std::string& target) {
    std::string chosen = GetEnv("FINOZA_PRINTER_FORMAT");
    // ASCII only, so the locale plays no part: "PCL" becomes "pcl". An unknown value falls through
    // to the choice by target.
    for (char& c : chosen) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (chosen == "pcl") return PrinterFormat::Pcl;
    if (chosen == "text") return PrinterFormat::Text;
    return !target.empty() && target[0] == '|' ? PrinterFormat::Text : PrinterFormat::Pcl;
}

bool SplitPrinterCommand(const std::string& command, std::vector<std::string>& words, std::string& why) {
    words.clear();
    std::string word;
    // Kept apart from word.empty() so that an empty pair of quotes still makes a word: lp -t ""
    // gives three words, the last one empty. Quotes do not end a word either: a"b c"d is the
    // single word ab cd.
    bool inWord = false;
    char quote = 0;
    for (char c : command) {
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (IsShellSyntax(c)) {
            // Redirections and pipes are the user's own command line: the shell runs it as
            // written, nothing of an account is ever put into it.
            words = {"/bin/sh", "-c", command};
            // Leaves at the first such character, so a quote opened further on is not checked here
            // but left to the shell.
            return true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) {
        why = "Befehl: Anf\x81hrungszeichen nicht geschlossen";
        return false;
    }
    if (inWord) words.push_back(word);
    if (words.empty()) {
        why = "Befehl fehlt hinter |";
        return false;
    }
    return true;
}

std::string PrinterStatusText(const PrinterStatus& status) {
    if (!status.Why.empty()) return status.Why;
    // 143 reads as signal 15, 1 as code 1. ClosePrinter builds the 128 + signal form, which
    // /bin/sh also uses for a command killed by a signal.
    if (status.ExitCode > 128) return "Befehl endete: Signal " + std::to_string(status.ExitCode - 128);
    if (status.ExitCode != 0) return "Befehl endete mit Code " + std::to_string(status.ExitCode);
    switch (status.Errno) {
    case 0: return "kein Fehler";
    case ENOENT: return "nicht gefunden";      // a device or a command
    case EISDIR: return "ist ein Verzeichnis";
    case EPIPE: return "Befehl liest nicht mehr";
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case ENOSPC:
    case EROFS: return IoErrorText(RuntimeCodeFromErrno(status.Errno));
    case ENXIO:
    case ENODEV: return "Ger\x84t nicht bereit";
    case EIO: return "Ein-/Ausgabefehler";
    default: return "Fehler " + std::to_string(status.Errno);
    }
}

PrinterStatus OpenPrinter(const std::string& target, PrinterHandle& printer) {
    printer = PrinterHandle{};
    if (PrinterStandIn* standIn = InstalledStandIn()) {
        PrinterStatus st = standIn->Open();
        printer.StandIn = static_cast<bool>(st);
        return st;
    }
    if (!target.empty() && target[0] == '|') {
        std::vector<std::string> words;
        std::string why;
        if (!SplitPrinterCommand(target.substr(1), words, why)) return PrinterStatus{0, 0, why};
        return SpawnCommand(words, printer);
    }
    if (target.empty()) return FromErrno(ENOENT);
    int fd = -1;
    // Opening a FIFO can wait long enough for a signal to interrupt it, hence the retry. O_NOCTTY
    // keeps a terminal device from becoming the controlling terminal.
    do fd = open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return FromErrno(errno);
    printer.Fd = fd;
    return {};
}

// One call may take only part of the bytes, so the caller advances by `written` and calls again.
// On failure it stays 0.
PrinterStatus WritePrinter(PrinterHandle& printer, const uint8_t* bytes, size_t count, size_t& written) {
    written = 0;
    if (printer.StandIn) {
        PrinterStandIn* standIn = InstalledStandIn();
        return standIn ? standIn->Write(bytes, count, written) : FromErrno(EBADF);
    }
    for (;;) {
        ssize_t n = write(printer.Fd, bytes, count);
        if (n >= 0) {
            written = static_cast<size_t>(n);
            return {};
        }
        if (errno != EINTR) return FromErrno(errno);
    }
}

// EINTR from close counts as closed: on Linux the descriptor is already released, and closing
// again could hit one another thread has just opened.
PrinterStatus ClosePrinter(PrinterHandle& printer) {
    PrinterStatus st;
    if (printer.StandIn) {
        if (PrinterStandIn* standIn = InstalledStandIn()) st = standIn->Close();
    } else if (printer.Fd >= 0 && close(printer.Fd) != 0 && errno != EINTR) {
        st = FromErrno(errno);
    }
    // The write end must be closed before this wait, or a command reading to end of input would
    // never finish and neither would waitpid.
    if (printer.Pid > 0) {
        int status = 0;
        pid_t r;
        do r = waitpid(printer.Pid, &status, 0);
        while (r < 0 && errno == EINTR);
        // An earlier close error is kept; the command's result counts only when there was none.
        if (r == printer.Pid && st) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0) st.ExitCode = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) st.ExitCode = 128 + WTERMSIG(status);
        }
    }
    printer = PrinterHandle{};
    return st;
}

void BlockSignalsInThisThread() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// ---- the stand-in --------------------------------------------------------------------------

struct PrinterStandIn::State {
    mutable std::mutex Mutex;
    // Paired with Mutex; a change to Stalled or WriteErr that can free a waiting write must notify
    // it.
    std::condition_variable Released;
    std::vector<uint8_t> Bytes;
    int Opens = 0, Closes = 0;
    bool Stalled = false;
    int OpenErr = 0, WriteErr = 0;
};

PrinterStandIn::State& PrinterStandIn::S() const {
    static auto* state = new State;        // one stand-in per process, never destroyed
    return *state;
}

std::vector<uint8_t> PrinterStandIn::Bytes() const {
    std::lock_guard lock(S().Mutex);
    return S().Bytes;
}
int PrinterStandIn::Opens() const {
    std::lock_guard lock(S().Mutex);
    return S().Opens;
}
int PrinterStandIn::Closes() const {
    std::lock_guard lock(S().Mutex);
    return S().Closes;
}

void PrinterStandIn::SetStalled(bool stalled) {
    {
        std::lock_guard lock(S().Mutex);
        S().Stalled = stalled;
        S().Released.notify_all();
    }
    if (!stalled) NoteForegroundStalled(false);
}

void PrinterStandIn::FailOpens(int err) {
    std::lock_guard lock(S().Mutex);
    S().OpenErr = err;
}
void PrinterStandIn::FailWrites(int err) {
    {
        std::lock_guard lock(S().Mutex);
        S().WriteErr = err;
        S().Released.notify_all();
    }
    if (err) NoteForegroundStalled(false);   // a stalled write ends with the failure
}
void PrinterStandIn::Clear() {
    std::lock_guard lock(S().Mutex);
    S().Bytes.clear();
    S().Opens = S().Closes = 0;
}

PrinterStatus PrinterStandIn::Open() {
    std::lock_guard lock(S().Mutex);
    // A refused open is not counted in Opens.
    if (S().OpenErr) return FromErrno(S().OpenErr);
    ++S().Opens;
    return {};
}

PrinterStatus PrinterStandIn::Write(const uint8_t* bytes, size_t count, size_t& written) {
    std::unique_lock lock(S().Mutex);
    // Waiting gives up the mutex, so other threads can still read the record or lift the stall. A
    // set WriteErr ends the wait even while stalled.
    S().Released.wait(lock, [&] { return !S().Stalled || S().WriteErr; });
    if (S().WriteErr) return FromErrno(S().WriteErr);
    S().Bytes.insert(S().Bytes.end(), bytes, bytes + count);
    written = count;
    return {};
}

PrinterStatus PrinterStandIn::Close() {
    std::lock_guard lock(S().Mutex);
    ++S().Closes;
    return {};
}

namespace {
PrinterStandIn& TheStandIn() {
    static auto* standIn = new PrinterStandIn;
    return *standIn;
}
}  // namespace

// Returns the same object each time, so bytes and settings from earlier use remain until
// ResetPrinterStandIn.
PrinterStandIn& UsePrinterStandIn() {
    std::lock_guard lock(Slot().Mutex);
    Slot().Installed = &TheStandIn();
    return TheStandIn();
}

void RemovePrinterStandIn() {
    std::lock_guard lock(Slot().Mutex);
    Slot().Installed = nullptr;
}

void ResetPrinterStandIn() {
    // Uninstalled first, so that later opens no longer find it. A held write stays asleep through
    // FailWrites(0) and goes on at SetStalled(false).
    RemovePrinterStandIn();
    PrinterStandIn& standIn = TheStandIn();
    standIn.FailOpens(0);
    standIn.FailWrites(0);
    standIn.SetStalled(false);
    standIn.Clear();
}
