// A program run in a pseudo-terminal (xterm-256color, 80x25) for the whole-program benchmarks:
// start it, read what it draws with timeouts, end it; plus the figures they share. Header-only,
// as every bench tool is an executable of its own.
#pragma once
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Child {
    pid_t Pid = -1;
    int Master = -1;
    std::string Output;          // all that came, from the start
    Clock::time_point LastByte;
    bool Eof = false;
};

// C.UTF-8 for the child always, or only when LANG does not already name a UTF-8 locale.
enum class Utf8Locale { Always, UnlessLangHasIt };

inline bool Spawn(Child& c, const std::vector<std::string>& args, Utf8Locale locale) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    c.Pid = forkpty(&c.Master, nullptr, nullptr, &ws);
    if (c.Pid < 0) return false;
    if (c.Pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        const char* lang = getenv("LANG");
        if (locale == Utf8Locale::Always || lang == nullptr ||
            std::string(lang).find("UTF-8") == std::string::npos)
            setenv("LC_ALL", "C.UTF-8", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

// Reads what arrives within timeoutMs; returns the number of bytes read (0: nothing came).
inline size_t ReadSome(Child& c, int timeoutMs) {
    if (c.Eof) return 0;
    pollfd fd{c.Master, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return 0;
    char buf[65536];
    ssize_t n = read(c.Master, buf, sizeof buf);
    if (n <= 0) {
        c.Eof = true;
        return 0;
    }
    c.Output.append(buf, static_cast<size_t>(n));
    c.LastByte = Clock::now();
    return static_cast<size_t>(n);
}

// Reads until nothing has come for quietMs.
inline size_t ReadUntilQuiet(Child& c, int quietMs) {
    size_t total = 0;
    for (size_t n; (n = ReadSome(c, quietMs)) > 0;) total += n;
    return total;
}

// Waits for `text` in the output from offset `from` on; false after timeoutMs.
inline bool ReadUntilText(Child& c, const std::string& text, int timeoutMs, size_t from = 0) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (c.Output.find(text, from) == std::string::npos) {
        int left = static_cast<int>(Ms(end - Clock::now()));
        if (left <= 0 || c.Eof) return false;
        ReadSome(c, left);
    }
    return true;
}

// False when the keys did not all go out.
inline bool Send(Child& c, const std::string& keys) {
    return write(c.Master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

// Ends the child: the key first, SIGTERM if it does not go. Returns the wait status.
inline int EndWithKey(Child& c, const std::string& quitKey, rusage& usage) {
    Send(c, quitKey);
    int status = 0;
    for (int round = 0; round < 50; ++round) {
        ReadSome(c, 100);
        if (wait4(c.Pid, &status, WNOHANG, &usage) == c.Pid) {
            close(c.Master);
            return status;
        }
    }
    kill(c.Pid, SIGTERM);
    wait4(c.Pid, &status, 0, &usage);
    close(c.Master);
    return status;
}

inline void Kill(Child& c) {
    kill(c.Pid, SIGKILL);
    waitpid(c.Pid, nullptr, 0);
    close(c.Master);
}

// CPU time of the process in ms: the scheduler's nanoseconds when available, else ticks.
inline double CpuMs(pid_t pid) {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    if (sched >> ns) return ns / 1e6;
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream rest(stat.substr(paren + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A name with a slash is taken as a path; any other is looked up in PATH.
inline bool OnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (access((path.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}
