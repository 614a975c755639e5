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

// What the terminal shows after the output so far, as far as a bench needs to read a row:
// text and the cursor moves, erases and repeats that ncurses sends to xterm-256color. The
// output holds only the cells that changed, so a number on the screen cannot be looked for in
// it ("Zeile 1" becomes "Zeile 1000000" through "0" and a repeat).
class ScreenText {
public:
    void Feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
    }
    bool Shows(const std::string& utf8) const {
        for (int r = 0; r < Height; ++r)
            if (RowText(r).find(utf8) != std::string::npos) return true;
        return false;
    }
    std::string RowText(int row) const {
        std::string out;
        for (char32_t c : Cells[static_cast<size_t>(row)]) {
            if (c < 0x80) out += static_cast<char>(c);
            else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
        }
        return out;
    }

private:
    static constexpr int Width = 80, Height = 25;
    std::vector<std::u32string> Cells = std::vector<std::u32string>(Height, std::u32string(Width, U' '));
    int Row = 0, Col = 0, SavedRow = 0, SavedCol = 0;
    char32_t Last = U' ';

    void Put(char32_t c) {
        if (Row >= 0 && Row < Height && Col >= 0 && Col < Width) Cells[static_cast<size_t>(Row)][static_cast<size_t>(Col)] = c;
        Last = c;
        if (Col < Width) ++Col;
    }
    void Erase(int row, int from, int to) {
        if (row < 0 || row >= Height) return;
        for (int k = std::max(0, from); k < std::min(Width, to); ++k) Cells[static_cast<size_t>(row)][static_cast<size_t>(k)] = U' ';
    }
    void Clamp() {
        Row = std::clamp(Row, 0, Height - 1);
        Col = std::clamp(Col, 0, Width);
    }
    size_t Csi(const std::string& b, size_t i) {
        std::vector<int> p;
        int n = -1;
        bool priv = false;
        for (; i < b.size(); ++i) {
            unsigned char ch = static_cast<unsigned char>(b[i]);
            if (ch >= '0' && ch <= '9') n = (n < 0 ? 0 : n * 10) + (ch - '0');
            else if (ch == ';') p.push_back(n), n = -1;
            else if (ch < 0x40) priv = true;
            else break;
        }
        p.push_back(n);
        if (i >= b.size()) return i;
        auto arg = [&](size_t k, int fallback) { return k < p.size() && p[k] > 0 ? p[k] : fallback; };
        if (!priv) switch (b[i]) {
            case 'H': case 'f': Row = arg(0, 1) - 1; Col = arg(1, 1) - 1; break;
            case 'A': Row -= arg(0, 1); break;
            case 'B': Row += arg(0, 1); break;
            case 'C': Col += arg(0, 1); break;
            case 'D': Col -= arg(0, 1); break;
            case 'G': case '`': Col = arg(0, 1) - 1; break;
            case 'd': Row = arg(0, 1) - 1; break;
            case 'X': Erase(Row, Col, Col + arg(0, 1)); break;
            case 'b': for (int k = arg(0, 1); k > 0; --k) Put(Last); break;
            case 'K': {
                int mode = p[0] < 0 ? 0 : p[0];
                Erase(Row, mode == 0 ? Col : 0, mode == 1 ? Col + 1 : Width);
                break;
            }
            case 'J':
                if (p[0] == 2) for (int r = 0; r < Height; ++r) Erase(r, 0, Width);
                else if (p[0] <= 0) {
                    Erase(Row, Col, Width);
                    for (int r = Row + 1; r < Height; ++r) Erase(r, 0, Width);
                }
                break;
            default: break;
        }
        Clamp();
        return i + 1;
    }
    size_t Step(const std::string& b, size_t i) {
        unsigned char ch = static_cast<unsigned char>(b[i]);
        if (ch == 0x1B && i + 1 < b.size()) {
            char next = b[i + 1];
            if (next == '[') return Csi(b, i + 2);
            if (next == ']') {                      // an operating-system command, to BEL or ST
                size_t end = b.find_first_of("\a\x1b", i + 2);
                return end == std::string::npos ? b.size() : end + (b[end] == '\a' ? 1 : 2);
            }
            if (next == '7') SavedRow = Row, SavedCol = Col;
            if (next == '8') Row = SavedRow, Col = SavedCol;
            return i + ((next == '(' || next == ')') ? 3 : 2);
        }
        if (ch == '\r') Col = 0;
        else if (ch == '\n') Row = std::min(Row + 1, Height - 1);
        else if (ch == '\b') Col = std::max(Col - 1, 0);
        else if (ch == '\t') Col = std::min((Col / 8 + 1) * 8, Width);
        if (ch < 0x20 || ch == 0x7F) return i + 1;
        int extra = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? ch : ch & (0x3F >> extra);
        size_t k = i + 1;
        for (; k < b.size() && k <= i + static_cast<size_t>(extra); ++k) c = (c << 6) | (static_cast<unsigned char>(b[k]) & 0x3F);
        Put(c);
        return k;
    }
};
