// Whole-program figures in a pseudo-terminal (xterm-256color, 80x25): time and bytes to the
// first full frame, CPU while idle, keystroke latency and bytes, peak memory; then the first
// frame against nano's, started in turn (BENCH_ROUNDS starts each, at least 20).
// Usage: pty_bench_tool PROGRAM [ARGS...]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "pty_child.h"

namespace {
struct FrameTime {
    double Ms = -1;  // -1: no frame
    size_t Bytes = 0;
};

// One start in a fresh pty: the time to the last byte of the first frame (output until 50 ms
// of quiet, after `marker` when given), then the program is ended with quitKey.
FrameTime FirstFrame(const std::vector<std::string>& args, const std::string& marker,
                     const std::string& quitKey) {
    Child c;
    FrameTime t;
    Clock::time_point t0 = Clock::now();
    if (!Spawn(c, args, Utf8Locale::UnlessLangHasIt)) return t;
    bool shown = marker.empty() ? ReadSome(c, 5000) > 0 : ReadUntilText(c, marker, 5000);
    if (shown) {
        ReadUntilQuiet(c, 50);
        t.Ms = Ms(c.LastByte - t0);
        t.Bytes = c.Output.size();
    }
    rusage usage{};
    EndWithKey(c, quitKey, usage);
    return t;
}

// finoza and nano started in turn, so both see the same load; medians of each.
void CompareWithNano(const std::vector<std::string>& finozaArgs, int rounds) {
    if (!OnPath("nano")) {
        std::printf("nano is not installed: no comparison\n");
        return;
    }
    std::vector<double> ours, theirs;
    std::vector<size_t> ourBytes, theirBytes;
    for (int i = 0; i < rounds; ++i) {
        FrameTime a = FirstFrame(finozaArgs, "Version 1.5", "q");
        FrameTime b = FirstFrame({"nano"}, "", "\x18");  // ^X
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
    const std::vector<std::string> args(argv + 1, argv + argc);
    Child c;
    Clock::time_point t0 = Clock::now();
    if (!Spawn(c, args, Utf8Locale::UnlessLangHasIt)) {
        std::perror("forkpty");
        return 1;
    }
    if (!ReadUntilText(c, "Version 1.5", 10000)) {
        std::fprintf(stderr, "no first frame within 10 s\n");
        Kill(c);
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
        if (!Send(c, right)) break;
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
    int status = EndWithKey(c, "q", usage);
    std::printf("peak RSS: %ld kB\n", usage.ru_maxrss);
    if (WIFEXITED(status))
        std::printf("exit status: %d\n", WEXITSTATUS(status));
    else
        std::printf("exit status: killed by signal %d\n", WTERMSIG(status));
    const char* roundsEnv = getenv("BENCH_ROUNDS");
    CompareWithNano(args, std::max(20, roundsEnv ? std::atoi(roundsEnv) : 25));
    return 0;
}
