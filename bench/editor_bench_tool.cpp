// The text editor against the Debian editors in a pseudo-terminal (xterm-256color, 80x25):
// files of 10 000, 100 000 and 1 000 000 lines of 1-200 printable characters, CR LF between
// lines (LF with EDITOR_BENCH_EOL=lf). For each editor found: load to the first full frame,
// peak memory (VmHWM), the jump to the end of the text (where ours must show the file's line
// count), PgDn and a typed character at the start and at the end, and a find that finds
// nothing. Prints one table per size and our figures as ratios to each peer.
// Usage: editor_bench_tool FINOZA [LINES...]   (EDITOR_BENCH_ONLY=name measures that one alone)
#include <signal.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include "pty_child.h"

namespace {
long VmHwmKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

struct Editor {
    std::string Name;
    std::vector<std::string> Args;         // the file name is appended, unless OpensFile is set
    std::function<bool(Child&, const std::string&, Clock::time_point&)> OpensFile;
    std::string LoadedMark;                // in the first full frame; "%n": the line count
    std::string End, PgDn, PgUp, Type;     // keys
    std::string Start;                     // to the start of the text, where the find begins
    std::string FindStart, FindLastKey, NotFoundMark;
    std::string EndMark = {};               // on the screen after the jump to the end; "%n": the line count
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
    if (!Spawn(c, args, Utf8Locale::Always)) return r;
    if (e.OpensFile && !e.OpensFile(c, file, t0)) {
        Kill(c);
        return r;
    }
    size_t from = e.OpensFile ? c.Output.size() : 0;
    std::string mark = e.LoadedMark;
    if (size_t at = mark.find("%n"); at != std::string::npos) mark.replace(at, 2, std::to_string(lines));
    if (ReadUntilText(c, mark, 60000, from)) {
        ReadUntilQuiet(c, 150);
        r.LoadMs = Ms(c.LastByte - t0);
        r.HwmMb = static_cast<double>(VmHwmKb(c.Pid)) / 1024.0;
        r.PgDnStartMs = Answer(c, e.PgDn);
        r.TypeStartMs = Answer(c, e.Type);
        r.EndMs = Answer(c, e.End);
        std::string endMark = e.EndMark;
        if (size_t at = endMark.find("%n"); at != std::string::npos) endMark.replace(at, 2, std::to_string(lines));
        ScreenText screen;
        screen.Feed(c.Output);
        if (!endMark.empty() && !screen.Shows(endMark))
            std::fprintf(stderr, "%s: no '%s' on the screen after the jump to the end; row 7: %s\n", e.Name.c_str(),
                         endMark.c_str(), screen.RowText(6).c_str());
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
            if (ReadUntilText(c, e.NotFoundMark, 20000, before)) r.FindMs = Ms(c.LastByte - sent);
        }
    } else {
        std::fprintf(stderr, "%s: no first frame; it showed: %s\n", e.Name.c_str(),
                     c.Output.substr(c.Output.size() > 300 ? c.Output.size() - 300 : 0).c_str());
    }
    Kill(c);
    return r;
}

std::string MakeFile(const std::string& dir, long lines) {
    std::string name = dir + "/l" + std::to_string(lines) + ".txt";
    const char* kind = getenv("EDITOR_BENCH_EOL");
    const std::string eol = kind && std::string(kind) == "lf" ? "\n" : "\r\n";
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> length(1, 200), ch(32, 126), first(33, 126);
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 103);
    for (long i = 0; i < lines; ++i) {
        int n = length(rng);
        text += static_cast<char>(first(rng));
        for (int k = 1; k < n; ++k) text += static_cast<char>(ch(rng));
        if (i + 1 < lines) text += eol;     // between lines: the last one is line `lines`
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
                  "\x11" "fnirgends\r", "\r", "nicht gefunden", "Zeile %n"};
    // Diverses → Editor, the name, and the clock starts with the Enter that loads it.
    finoza.OpensFile = [](Child& c, const std::string& file, Clock::time_point& t0) {
        if (!ReadUntilText(c, "Version 1.5", 10000)) return false;
        ReadUntilQuiet(c, 100);
        Send(c, "\x1bOC\x1bOC\x1bOC\r");
        ReadUntilQuiet(c, 100);
        Send(c, "\x1bOB\x1bOB\x1bOB\r");
        if (!ReadUntilText(c, "Dateiname", 5000)) return false;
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
    // mcedit asks before it opens a file of more than 64 MB; its own setting lifts that.
    std::string mcHome = std::string(dir) + "/mc";
    std::string mcConfig = mcHome + "/.config/mc";
    std::string mkdirs = "mkdir -p '" + mcConfig + "'";
    if (std::system(mkdirs.c_str()) == 0)
        std::ofstream(mcConfig + "/ini") << "[Midnight-Commander]\neditor_filesize_threshold=4G\n";
    editors[3].Args = {"env", "HOME=" + mcHome, "XDG_CONFIG_HOME=" + mcHome + "/.config", "mcedit"};
    for (long lines : sizes) {
        std::string file = MakeFile(dir, lines);
        std::printf("\n%ld lines (%s)\n", lines, file.c_str());
        std::printf("%-8s %9s %8s %9s %9s %9s %9s %9s %9s %9s\n", "editor", "load ms", "VmHWM MB",
                    "end ms", "PgDn@1", "type@1", "PgUp@end", "PgDn@end", "type@end", "find ms");
        std::vector<std::pair<std::string, Result>> results;
        for (const Editor& e : editors) {
            if (!OnPath(e.Name == "mcedit" ? e.Name : e.Args[0])) continue;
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
    std::string cleanup = "rm -rf '" + std::string(dir) + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
