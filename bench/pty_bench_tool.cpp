// Whole-program figures in a pseudo-terminal (xterm-256color, 80x25): time and bytes to the
// first full frame, CPU while idle, keystroke latency and bytes, peak memory; then the first
// frame against nano's, started in turn (BENCH_ROUNDS starts each, at least 20).
// Usage: pty_bench_tool PROGRAM [ARGS...]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Child {
    pid_t Pid = -1;
    int Master = -1;
    std::string Output;
    Clock::time_point LastByte;
    bool Eof = false;
};

bool Spawn(Child& c, char** argv) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    c.Pid = forkpty(&c.Master, nullptr, nullptr, &ws);
    if (c.Pid < 0) return false;
    if (c.Pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        if (const char* lang = getenv("LANG");
            lang == nullptr || std::string(lang).find("UTF-8") == std::string::npos)
            setenv("LC_ALL", "C.UTF-8", 1);
        execvp(argv[0], argv);
        _exit(127);
    }
    return true;
}

// Reads what arrives within timeoutMs; returns the number of bytes read (0: nothing came).
size_t ReadSome(Child& c, int timeoutMs) {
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
size_t ReadUntilQuiet(Child& c, int quietMs) {
    size_t total = 0;
    for (size_t n; (n = ReadSome(c, quietMs)) > 0;) total += n;
    return total;
}

bool ReadUntilText(Child& c, const std::string& text, int timeoutMs) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (c.Output.find(text) == std::string::npos) {
        int left = static_cast<int>(Ms(end - Clock::now()));
        if (left <= 0 || c.Eof) return false;
        ReadSome(c, left);
    }
    return true;
}

// CPU time of the process in ms: the scheduler's nanoseconds when available, else ticks.
double CpuMs(pid_t pid) {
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

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ends the child: the key first, SIGTERM if it does not go. Returns the wait status.
int End(Child& c, const std::string& quitKey, rusage& usage) {
    ssize_t ignored = write(c.Master, quitKey.data(), quitKey.size());
    (void)ignored;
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

bool OnPath(const std::string& name) {
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (access((path.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

struct FrameTime {
    double Ms = -1;  // -1: no frame
    size_t Bytes = 0;
};

// One start in a fresh pty: the time to the last byte of the first frame (output until 50 ms
// of quiet, after `marker` when given), then the program is ended with quitKey.
FrameTime FirstFrame(char** argv, const std::string& marker, const std::string& quitKey) {
    Child c;
    FrameTime t;
    Clock::time_point t0 = Clock::now();
    if (!Spawn(c, argv)) return t;
    bool shown = marker.empty() ? ReadSome(c, 5000) > 0 : ReadUntilText(c, marker, 5000);
    if (shown) {
        ReadUntilQuiet(c, 50);
        t.Ms = Ms(c.LastByte - t0);
        t.Bytes = c.Output.size();
    }
    rusage usage{};
    End(c, quitKey, usage);
    return t;
}

// finoza and nano started in turn, so both see the same load; medians of each.
void CompareWithNano(char** finozaArgv, int rounds) {
    if (!OnPath("nano")) {
        std::printf("nano is not installed: no comparison\n");
        return;
    }
    char nano[] = "nano";
    char* nanoArgv[] = {nano, nullptr};
    std::vector<double> ours, theirs;
    std::vector<size_t> ourBytes, theirBytes;
    for (int i = 0; i < rounds; ++i) {
        FrameTime a = FirstFrame(finozaArgv, "Version 1.5", "q");
        FrameTime b = FirstFrame(nanoArgv, "", "\x18");  // ^X
        if (a.Ms < 0 || b.Ms < 0) continue;
        ours.push_back(a.Ms);
        theirs.push_back(b.Ms);
        ourBytes.push_back(a.Bytes);
        theirBytes.push_back(b.Bytes);
    }
    if (ours.empty()) {
        std::printf("first frame against nano: no figures\n");
        return;
    }
    double mine = Median(ours), peer = Median(theirs);
    std::printf("first frame, median of %zu interleaved starts: finoza %.2f ms (%zu bytes), "
                "nano %.2f ms (%zu bytes)\n",
                ours.size(), mine, Median(ourBytes), peer, Median(theirBytes));
    std::printf("first frame ratio finoza/nano: %.2f\n", mine / peer);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    Child c;
    Clock::time_point t0 = Clock::now();
    if (!Spawn(c, argv + 1)) {
        std::perror("forkpty");
        return 1;
    }
    if (!ReadUntilText(c, "Version 1.5", 10000)) {
        std::fprintf(stderr, "no first frame within 10 s\n");
        kill(c.Pid, SIGKILL);
        return 1;
    }
    ReadUntilQuiet(c, 50);
    std::printf("first frame: %.1f ms\n", Ms(c.LastByte - t0));
    std::printf("first frame bytes: %zu\n", c.Output.size());

    double cpuBefore = CpuMs(c.Pid);
    size_t idleBytes = 0;
    Clock::time_point idleEnd = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < idleEnd)
        idleBytes += ReadSome(c, static_cast<int>(Ms(idleEnd - Clock::now())) + 1);
    double idleCpu = CpuMs(c.Pid) - cpuBefore;
    std::printf("idle CPU over 10 s: %.2f ms (%.3f %%)\n", idleCpu, idleCpu / 100.0);
    std::printf("idle output over 10 s: %zu bytes\n", idleBytes);

    // Right arrow as the terminal sends it in keypad mode. A press counts when output starts
    // within 200 ms; if most presses bring nothing, keys do not redraw and there is no figure
    // (a clock tick now and then is not an answer).
    const std::string right = "\033OC";
    const int presses = 50;
    std::vector<double> latencies;
    std::vector<size_t> keyBytes;
    for (int i = 0; i < presses; ++i) {
        ReadUntilQuiet(c, 20);
        Clock::time_point sent = Clock::now();
        if (write(c.Master, right.data(), right.size()) != static_cast<ssize_t>(right.size()))
            break;
        size_t n = ReadSome(c, 200);
        if (n == 0) continue;
        latencies.push_back(Ms(c.LastByte - sent));
        keyBytes.push_back(n + ReadUntilQuiet(c, 20));
    }
    if (latencies.size() * 2 > static_cast<size_t>(presses)) {
        std::printf("keystroke latency (Right, median of %zu): %.2f ms\n", latencies.size(),
                    Median(latencies));
        std::printf("bytes per keystroke (Right, median): %zu\n", Median(keyBytes));
    } else {
        std::printf("keystroke latency (Right): n/a (%zu of %d presses answered)\n",
                    latencies.size(), presses);
        std::printf("bytes per keystroke (Right): n/a\n");
    }

    rusage usage{};
    int status = End(c, "q", usage);
    std::printf("peak RSS: %ld kB\n", usage.ru_maxrss);
    if (WIFEXITED(status))
        std::printf("exit status: %d\n", WEXITSTATUS(status));
    else
        std::printf("exit status: killed by signal %d\n", WTERMSIG(status));
    const char* roundsEnv = getenv("BENCH_ROUNDS");
    CompareWithNano(argv + 1, std::max(20, roundsEnv ? std::atoi(roundsEnv) : 25));
    return 0;
}
