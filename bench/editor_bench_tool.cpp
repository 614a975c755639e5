// The text editor against the Debian editors in a pseudo-terminal (xterm-256color, 80x25):
// files of 10 000, 100 000 and 1 000 000 lines of 1-200 printable characters, CR LF between
// lines. For each editor found: load to the first full frame, peak memory (VmHWM), the jump
// to the end of the text, PgDn and a typed character at the start and at the end, and a
// find that finds nothing. Prints one table per size and our figures as ratios to each peer.
// Usage: editor_bench_tool FINOZA [LINES...]   (EDITOR_BENCH_ONLY=name measures that one alone)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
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

bool Spawn(Child& c, const std::vector<std::string>& args) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    c.Pid = forkpty(&c.Master, nullptr, nullptr, &ws);
    if (c.Pid < 0) return false;
    if (c.Pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("NO_COLOR");
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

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

size_t ReadUntilQuiet(Child& c, int quietMs) {
    size_t total = 0;
    for (size_t n; (n = ReadSome(c, quietMs)) > 0;) total += n;
    return total;
}

// Waits for `text` in what arrives from `from` on; false after timeoutMs.
bool ReadUntilText(Child& c, const std::string& text, size_t from, int timeoutMs) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (c.Output.find(text, from) == std::string::npos) {
        int left = static_cast<int>(Ms(end - Clock::now()));
        if (left <= 0 || c.Eof) return false;
        ReadSome(c, left);
    }
    return true;
}

void Send(Child& c, const std::string& keys) {
    ssize_t ignored = write(c.Master, keys.data(), keys.size());
    (void)ignored;
}

long VmHwmKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool OnPath(const std::string& program) {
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

struct Editor {
    std::string Name;
    std::vector<std::string> Args;         // the file name is appended, unless OpensFile is set
    std::function<bool(Child&, const std::string&, Clock::time_point&)> OpensFile;
    std::string LoadedMark;                // in the first full frame; "%n": the line count
    std::string End, PgDn, PgUp, Type;     // keys
    std::string Start;                     // to the start of the text, where the find begins
    std::string FindStart, FindLastKey, NotFoundMark;
};

struct Result {
    double LoadMs = -1, HwmMb = -1, EndMs = -1, PgDnStartMs = -1, TypeStartMs = -1;
    double PgUpEndMs = -1, PgDnEndMs = -1, TypeEndMs = -1, FindMs = -1;
};

// Time from the key to the last byte of the answer; -1 when nothing came.
double Answer(Child& c, const std::string& keys) {
    ReadUntilQuiet(c, 30);
    Clock::time_point sent = Clock::now();
    Send(c, keys);
    if (ReadSome(c, 20000) == 0) return -1;
    ReadUntilQuiet(c, 100);
    return Ms(c.LastByte - sent);
}

Result Measure(const Editor& e, const std::string& file, long lines) {
    Result r;
    Child c;
    Clock::time_point t0 = Clock::now();
    std::vector<std::string> args = e.Args;
    if (!e.OpensFile) args.push_back(file);
    if (!Spawn(c, args)) return r;
    if (e.OpensFile && !e.OpensFile(c, file, t0)) {
        kill(c.Pid, SIGKILL);
        waitpid(c.Pid, nullptr, 0);
        return r;
    }
    size_t from = e.OpensFile ? c.Output.size() : 0;
    std::string mark = e.LoadedMark;
    if (size_t at = mark.find("%n"); at != std::string::npos) mark.replace(at, 2, std::to_string(lines));
    if (ReadUntilText(c, mark, from, 60000)) {
        ReadUntilQuiet(c, 150);
        r.LoadMs = Ms(c.LastByte - t0);
        r.HwmMb = static_cast<double>(VmHwmKb(c.Pid)) / 1024.0;
        r.PgDnStartMs = Answer(c, e.PgDn);
        r.TypeStartMs = Answer(c, e.Type);
        r.EndMs = Answer(c, e.End);
        r.PgUpEndMs = Answer(c, e.PgUp);
        r.PgDnEndMs = Answer(c, e.PgDn);
        r.TypeEndMs = Answer(c, e.Type);
        if (!e.FindStart.empty()) {
            Send(c, e.Start);
            ReadUntilQuiet(c, 100);
            Send(c, e.FindStart);
            ReadUntilQuiet(c, 100);
            size_t before = c.Output.size();
            Clock::time_point sent = Clock::now();
            Send(c, e.FindLastKey);
            if (ReadUntilText(c, e.NotFoundMark, before, 20000)) r.FindMs = Ms(c.LastByte - sent);
        }
    } else {
        std::fprintf(stderr, "%s: no first frame; it showed: %s\n", e.Name.c_str(),
                     c.Output.substr(c.Output.size() > 300 ? c.Output.size() - 300 : 0).c_str());
    }
    kill(c.Pid, SIGKILL);
    waitpid(c.Pid, nullptr, 0);
    close(c.Master);
    return r;
}

std::string MakeFile(const std::string& dir, long lines) {
    std::string name = dir + "/l" + std::to_string(lines) + ".txt";
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> length(1, 200), ch(32, 126), first(33, 126);
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 103);
    for (long i = 0; i < lines; ++i) {
        int n = length(rng);
        text += static_cast<char>(first(rng));
        for (int k = 1; k < n; ++k) text += static_cast<char>(ch(rng));
        text += "\r\n";
    }
    std::ofstream(name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return name;
}

std::string Fig(double v) {
    if (v < 0) return "n/a";
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.2f" : "%.0f", v);
    return buf;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FINOZA [LINES...]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    std::vector<long> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000, 1000000};

    const std::string ctrlPgDn = "\x1b[6;5~", pgDn = "\x1b[6~", pgUp = "\x1b[5~";
    Editor finoza{"finoza", {argv[1]}, nullptr, "Spalte", ctrlPgDn, pgDn, pgUp, "x", "\x1b[5;5~",
                  "\x11" "fnirgends\r", "\r", "nicht gefunden"};
    // Diverses → Editor, the name, and the clock starts with the Enter that loads it.
    finoza.OpensFile = [](Child& c, const std::string& file, Clock::time_point& t0) {
        if (!ReadUntilText(c, "Version 1.5", 0, 10000)) return false;
        ReadUntilQuiet(c, 100);
        Send(c, "\x1bOC\x1bOC\x1bOC\r");
        ReadUntilQuiet(c, 100);
        Send(c, "\x1bOB\x1bOB\x1bOB\r");
        if (!ReadUntilText(c, "Dateiname", 0, 5000)) return false;
        ReadUntilQuiet(c, 100);
        Send(c, file);
        ReadUntilQuiet(c, 100);
        t0 = Clock::now();
        Send(c, "\r");
        return true;
    };
    std::vector<Editor> editors = {
        finoza,
        {"nano", {"nano", "--ignorercfiles"}, nullptr, "lines", "\x1b/", pgDn, pgUp, "x", "\x1b\\",
         "\x17nirgends", "\r", "not found"},
        {"vim", {"vim", "-u", "NONE", "-i", "NONE", "-n", "-N"}, nullptr, "%nL", "\x1b[1;5F", pgDn, pgUp,
         "ix\x1b", "gg", "/nirgends", "\r", "E486"},
        {"mcedit", {"mcedit"}, nullptr, "L:[", ctrlPgDn, pgDn, pgUp, "x", "", "", "", ""},
    };
    char dirTemplate[] = "/tmp/editor_bench.XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    for (long lines : sizes) {
        std::string file = MakeFile(dir, lines);
        std::printf("\n%ld lines (%s)\n", lines, file.c_str());
        std::printf("%-8s %9s %8s %9s %9s %9s %9s %9s %9s %9s\n", "editor", "load ms", "VmHWM MB",
                    "end ms", "PgDn@1", "type@1", "PgUp@end", "PgDn@end", "type@end", "find ms");
        std::vector<std::pair<std::string, Result>> results;
        for (const Editor& e : editors) {
            if (!OnPath(e.Args[0])) continue;
            if (const char* only = getenv("EDITOR_BENCH_ONLY"); only && e.Name != only) continue;
            Result r = Measure(e, file, lines);
            results.emplace_back(e.Name, r);
            std::printf("%-8s %9s %8s %9s %9s %9s %9s %9s %9s %9s\n", e.Name.c_str(), Fig(r.LoadMs).c_str(),
                        Fig(r.HwmMb).c_str(), Fig(r.EndMs).c_str(), Fig(r.PgDnStartMs).c_str(),
                        Fig(r.TypeStartMs).c_str(), Fig(r.PgUpEndMs).c_str(), Fig(r.PgDnEndMs).c_str(),
                        Fig(r.TypeEndMs).c_str(), Fig(r.FindMs).c_str());
            std::fflush(stdout);
        }
        const Result& ours = results.front().second;
        for (size_t i = 1; i < results.size(); ++i) {
            const Result& p = results[i].second;
            auto ratio = [](double a, double b) { return a > 0 && b > 0 ? Fig(a / b) : std::string("n/a"); };
            std::printf("finoza / %-7s load %s  memory %s  end %s  find %s\n", results[i].first.c_str(),
                        ratio(ours.LoadMs, p.LoadMs).c_str(), ratio(ours.HwmMb, p.HwmMb).c_str(),
                        ratio(ours.EndMs, p.EndMs).c_str(), ratio(ours.FindMs, p.FindMs).c_str());
        }
        std::remove(file.c_str());
    }
    rmdir(dir);
    return 0;
}
