// The real terminal backend in a child process on a pseudo-terminal (xterm-256color, UTF-8):
// key sequences as a terminal sends them, what goes out, and the terminal given back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/terminal_locale.h"

namespace {
// Ends the forked copy with _exit, so neither the exit handlers nor the buffered output it
// inherited from the test process run a second time.
[[noreturn]] void ChildExit(int code) { _exit(code); }

// Compares field by field because a memcmp over the whole struct would also take in padding. Line
// speeds are left out.
bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The child writes reports (key events, "ready" bytes) into a pipe; the parent keeps reading
// the terminal's output meanwhile so the child never blocks on a full pty.
class PtyProgram {
public:
    // `setup` runs in the child before the terminal starts; without one the locale is C.UTF-8.
    explicit PtyProgram(std::function<void(int report)> body, const char* term = "xterm-256color",
                        const std::function<void()>& setup = nullptr) {
        // The size is fixed before the fork, so the terminal already measures ScreenCols by
        // ScreenRows when the backend starts.
        winsize ws{};
        ws.ws_row = ScreenRows;
        ws.ws_col = ScreenCols;
        if (openpty(&Master, &Slave, nullptr, nullptr, &ws) != 0) std::abort();
        // Taken before the fork, so it can't catch modes the child has already changed.
        // ExpectTerminalGivenBack compares against this snapshot.
        tcgetattr(Slave, &Before);
        int report[2], alive[2];
        if (pipe(report) != 0 || pipe(alive) != 0) std::abort();
        Pid = fork();
        if (Pid == 0) {
            close(Master);
            close(report[0]);
            close(alive[0]);
            // Starts a new session with the pty as its controlling terminal and as stdin, stdout
            // and stderr. Messages on stderr therefore end up in Output too, and the child leads
            // its own process group.
            login_tty(Slave);
            setenv("TERM", term, 1);
            // A value inherited from whoever runs the tests must not decide whether the child
            // draws in colour.
            unsetenv("NO_COLOR");
            if (setup)
                setup();
            else
                setlocale(LC_ALL, "C.UTF-8");
            // Set before the terminal starts, so that a program end from here on goes through
            // _exit and not back into the test runner's cleanup.
            SetExitHook(ChildExit);
            std::string error;
            // 90 matches none of the exit codes the tests expect, so a backend that fails to start
            // can't pass for a normal end.
            if (StartTerminal(error) == nullptr) _exit(90);
            body(report[1]);
            ExitProgram(0);
        }
        // The parent must drop its copies of the write ends. While it held them, neither pipe
        // would report a hang-up after the child's death and Gone would stay false. Slave, in
        // contrast, stays open on purpose: ModesNow still needs it after the child has ended.
        close(report[1]);
        close(alive[1]);
        Report = report[0];
        Alive = alive[0];  // EOF once the child is gone
    }

    // A failed ASSERT leaves a test early with the child still waiting for a key, hence SIGKILL.
    // After Finish the process id may already belong to another process, so Reaped keeps it from
    // being signalled.
    ~PtyProgram() {
        if (Pid > 0 && !Reaped) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        for (int fd : {Master, Slave, Report, Alive})
            if (fd >= 0) close(fd);
    }

    // ASSERT_EQ returns only from Send itself; the calling test goes on after a failed write.
    void Send(std::string_view bytes) {
        ASSERT_EQ(write(Master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Pumps until `done` holds; false after 10 s (the test then fails).
    bool PumpUntil(const std::function<bool()>& done) {
        // The condition is tested before the first poll, so something that has already arrived
        // returns at once. The timeout limits each single wait, not the whole call.
        for (int rounds = 0; !done(); ++rounds) {
            pollfd fds[3] = {{Master, POLLIN, 0}, {Report, POLLIN, 0}, {Alive, POLLIN, 0}};
            if (poll(fds, 3, 10000) <= 0) return false;
            char buf[4096];
            if (fds[0].revents & POLLIN) {
                ssize_t n = read(Master, buf, sizeof buf);
                if (n > 0) Output.append(buf, static_cast<size_t>(n));
            }
            // A hang-up without data is read as well; read then returns 0 and nothing is appended.
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                ssize_t n = read(Report, buf, sizeof buf);
                if (n > 0) Reports.append(buf, static_cast<size_t>(n));
            }
            // Nothing is ever written to this pipe. The child merely holds its write end open, so
            // any event here means that end was closed.
            if (fds[2].revents & (POLLIN | POLLHUP)) Gone = true;
            // A dead child may leave bytes in the pty or the pipe. Giving up is allowed only in a
            // round where neither had data; until then the loop goes on collecting.
            if (Gone && !(fds[0].revents & POLLIN) && !(fds[1].revents & POLLIN)) {
                if (!done()) return false;
            }
        }
        return true;
    }

    // `count` is the total since the start, because Reports is not emptied between waits: after
    // one byte "s", waiting for the next one means WaitReports(2).
    bool WaitReports(size_t count) {
        return PumpUntil([&] { return Reports.size() >= count; });
    }

    // Waits for the end and drains the output; returns the wait status.
    int Finish() {
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(PumpUntil([&] { return Gone; }));
        // PumpUntil stops as soon as Gone is set, possibly with output left over. Polling with
        // timeout 0 takes what is there and ends when nothing more is ready.
        for (;;) {  // what the kernel still holds for us
            pollfd fd{Master, POLLIN, 0};
            char buf[4096];
            if (poll(&fd, 1, 0) <= 0) break;
            ssize_t n = read(Master, buf, sizeof buf);
            if (n <= 0) break;
            Output.append(buf, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(Pid, &status, 0);
        Reaped = true;
        return status;
    }

    // Asks through the parent's own slave descriptor, so it works while the child runs, while it
    // is suspended and after it has ended.
    termios ModesNow() const {
        termios t{};
        tcgetattr(Slave, &t);
        return t;
    }

    // Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
    // group, just as a resized window would.
    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(Master, TIOCSWINSZ, &ws);
    }

    pid_t Pid = -1;
    termios Before{};
    // Both collect everything since the start. A test looking for a second occurrence must search
    // from a remembered offset, or it finds the first one again.
    std::string Output, Reports;

private:
    int Master = -1, Slave = -1, Report = -1, Alive = -1;
    bool Gone = false, Reaped = false;
};

// The result is stored only because write warns when it is dropped. Reports this short go into a
// pipe in one piece, so the four bytes of an event are not torn apart.
void Tell(int fd, std::string_view bytes) {
    ssize_t ignored = write(fd, bytes.data(), bytes.size());
    (void)ignored;
}

// Reports every event as four bytes: kind, code, dx, dy.
void EchoEvents(int report) {
    // Has no way out: a program with this body runs until the PtyProgram destructor kills it.
    for (;;) {
        KeyEvent ev;
        WaitEvent(ev, -1);
        // Negative steps travel as single bytes, so a Dx of -1 arrives as 0xFF. Events makes the
        // same casts, and the two must stay in step.
        char bytes[4] = {static_cast<char>(ev.Kind), static_cast<char>(ev.Code),
                         static_cast<char>(ev.Dx), static_cast<char>(ev.Dy)};
        Tell(report, std::string_view(bytes, 4));
    }
}

// Builds the bytes EchoEvents would send. A wheel step up, {MouseMove, 0, 0, -1}, becomes the kind
// followed by 00 00 FF.
std::string Events(std::initializer_list<KeyEvent> events) {
    std::string s;
    for (const KeyEvent& e : events) {
        s += static_cast<char>(e.Kind);
        s += static_cast<char>(e.Code);
        s += static_cast<char>(e.Dx);
        s += static_cast<char>(e.Dy);
    }
    return s;
}

// The code is the cp437 byte and not the Unicode value: ä is 0x84.
KeyEvent Ch(uint8_t ch) { return {EventKind::Char, ch, 0, 0}; }
// The code is the scan code of the PC keyboard, for example 0x48 for the up arrow.
KeyEvent Ext(uint8_t scan) { return {EventKind::Extended, scan, 0, 0}; }

// One byte fills one cell, so the text has to be cp437; UTF-8 would spread an umlaut over two
// cells. Nothing wraps or clips here, so callers keep the text within the row. Only the cells
// change: PresentScreen sends them.
void Write(int col, int row, uint8_t attr, std::string_view cp437) {
    for (char c : cp437) CellAt(col++, row) = Cell{static_cast<uint8_t>(c), attr};
}

// The last switch-on of a mode comes before its last switch-off.
void ExpectModeOff(const std::string& out, const char* on, const char* off) {
    // rfind returns npos, the largest size_t, when nothing is found. Without the explicit test
    // below, a missing switch-off would count as coming after the switch-on. The switch-on is
    // required too, since a mode that was never on proves nothing.
    size_t lastOn = out.rfind(on), lastOff = out.rfind(off);
    ASSERT_NE(lastOn, std::string::npos) << on;
    EXPECT_TRUE(lastOff != std::string::npos && lastOff > lastOn) << "still on: " << on;
}

// Call it after Finish: before that, the closing sequences may not all be in Output.
void ExpectTerminalGivenBack(const PtyProgram& p) {
    EXPECT_TRUE(SameModes(p.ModesNow(), p.Before));
    ExpectModeOff(p.Output, "\033[?1049h", "\033[?1049l");  // alternate screen
    ExpectModeOff(p.Output, "\033[?25l", "\033[?25h");      // cursor hidden
    ExpectModeOff(p.Output, "\033[?1h", "\033[?1l");        // application cursor keys
    // Matched without the start of the sequence, so it also counts when the mode is switched
    // together with others in one sequence.
    ExpectModeOff(p.Output, "1000h", "1000l");              // mouse buttons
    ExpectModeOff(p.Output, "\033[?1003h", "\033[?1003l");  // mouse movement
}
}  // namespace

// One child serves all cases, so the order matters for the mouse: each movement is measured from
// the position the case before left. From 10;5 to 12;5 gives Dx 1, from there to 11;3 gives -1,-1,
// and 11;3 again gives nothing. The distance is reduced to its sign.
TEST(TerminalBackend, KeySequencesArriveAsPcKeys) {
    PtyProgram p(EchoEvents);
    struct Case {
        const char* name;
        std::string bytes;
        std::string events;
    };
    // Input that must produce no event is followed by a plain letter such as q. Its arrival shows
    // that the bytes before it were consumed, without waiting for a silence.
    const Case cases[] = {
        {"letters", "aZ", Events({Ch('a'), Ch('Z')})},
        {"umlauts in UTF-8", "\xC3\xA4\xC3\x9F\xC3\x9C", Events({Ch(0x84), Ch(0xE1), Ch(0x9A)})},
        {"euro dropped with a beep",
         "\xE2\x82\xAC"
         "x",
         Events({Ch('x')})},
        {"Backspace as DEL and ^H", "\x7F\x08", Events({Ch(8), Ch(8)})},
        {"Enter, Tab, Ctrl-Enter", "\r\t\n", Events({Ch(13), Ch(9), Ch(10)})},
        {"^C ^S ^Q ^Z are keys", "\x03\x13\x11\x1A", Events({Ch(3), Ch(19), Ch(17), Ch(26)})},
        {"F1 F2 F10 F12", "\033OP\033OQ\033[21~\033[24~",
         Events({Ext(0x3B), Ext(0x3C), Ext(0x44), Ext(0x86)})},
        {"arrows", "\033OA\033OB\033OD\033OC",
         Events({Ext(0x48), Ext(0x50), Ext(0x4B), Ext(0x4D)})},
        {"Home End PgUp PgDn Ins Del", "\033OH\033OF\033[5~\033[6~\033[2~\033[3~",
         Events({Ext(0x47), Ext(0x4F), Ext(0x49), Ext(0x51), Ext(0x52), Ext(0x53)})},
        {"Ctrl arrows", "\033[1;5D\033[1;5C\033[1;5A\033[1;5B",
         Events({Ext(0x73), Ext(0x74), Ext(0x8D), Ext(0x91)})},
        {"Ctrl Home End PgUp PgDn", "\033[1;5H\033[1;5F\033[5;5~\033[6;5~",
         Events({Ext(0x77), Ext(0x75), Ext(0x84), Ext(0x76)})},
        {"Shift-Tab", "\033[Z", Events({Ext(0x0F)})},
        {"Alt+e", "\033e", Events({Ext(0x12)})},
        {"lone Esc", "\033", Events({Ch(27)})},
        {"arrows in their CSI form", "\033[A\033[B\033[D\033[C",
         Events({Ext(0x48), Ext(0x50), Ext(0x4B), Ext(0x4D)})},
        {"unknown CSI and SS3 swallowed", "\033[E\033[25~\033[1;2P\033Ojq",
         Events({Ch('q')})},
        {"undecodable bytes beep, what follows stays", "\xFF" "y" "\xC3" "z",
         Events({Ch('y'), Ch('z')})},
        {"left press, release", "\033[<0;10;5M\033[<0;10;5m",
         Events({{EventKind::MouseLeft, 0, 0, 0}})},
        {"movement right", "\033[<35;12;5M", Events({{EventKind::MouseMove, 0, 1, 0}})},
        {"movement up-left", "\033[<35;11;3M", Events({{EventKind::MouseMove, 0, -1, -1}})},
        {"no movement, no event", "\033[<35;11;3Mq", Events({Ch('q')})},
        {"right press", "\033[<2;11;3M", Events({{EventKind::MouseRight, 0, 0, 0}})},
        {"wheel", "\033[<64;11;3M\033[<65;11;3M",
         Events({{EventKind::MouseMove, 0, 0, -1}, {EventKind::MouseMove, 0, 0, 1}})},
    };
    // Counts bytes, four per event: "letters" brings it to 8, the three umlauts to 20.
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.Send(c.bytes);
        expected += c.events.size();
        // Waiting here keeps the cases apart. The lone Esc in particular would merge with the next
        // case's bytes if those were sent before it had been reported.
        ASSERT_TRUE(p.WaitReports(expected));
        EXPECT_EQ(p.Reports.substr(expected - c.events.size()), c.events);
    }
    EXPECT_EQ(std::count(p.Output.begin(), p.Output.end(), '\a'), 3);  // euro, 0xFF, cut UTF-8
}

// The bells cut the output into frames: first frame, bell, changes, bell, and then nothing if the
// third PresentScreen stays silent.
TEST(TerminalBackend, DrawsUnicodeAndSendsOnlyWhatChanged) {
    PtyProgram p([](int report) {
        ResetScreen();
        Write(1, 1, 0x1E, "\xC9\xCD\xBB Gr\x81\xE1 \x01\x18\x7F");  // ╔═╗ Grüß ☺↑⌂
        Write(30, 25, 0x4E, "Version 1.5");
        SetCursorShape(0x20, 0);
        PresentScreen();
        Bell();  // marks where the first frame ends
        CellAt(40, 12) = Cell{'Z', 0x07};
        PresentScreen();
        Bell();
        PresentScreen();  // nothing changed: nothing goes out
        // Sent after the third PresentScreen, so by the time the parent sees it, output from an
        // unchanged frame would already have been written.
        Tell(report, "d");
        KeyEvent ev;
        WaitEvent(ev, -1);
    });
    // Reports and Output come through different channels and may arrive in either order, so the
    // two are awaited separately.
    ASSERT_TRUE(p.WaitReports(1));
    ASSERT_TRUE(
        p.PumpUntil([&] { return std::count(p.Output.begin(), p.Output.end(), '\a') >= 2; }));
    size_t first = p.Output.find('\a'), second = p.Output.find('\a', first + 1);
    std::string frame = p.Output.substr(0, first),
                delta = p.Output.substr(first + 1, second - first - 1);
    EXPECT_NE(frame.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Gr\xC3\xBC\xC3\x9F "
                         "\xE2\x98\xBA\xE2\x86\x91\xE2\x8C\x82"),
              std::string::npos);
    EXPECT_EQ(frame.find("\033(0"), std::string::npos);    // no alternate character set
    // From attribute 0x4E of the version text: the low half E is bright yellow, 90 + 3 in ANSI
    // numbers. The high half 4 is red on the PC but 1 in ANSI, which gives 41 for the background.
    EXPECT_NE(frame.find("\033[93m"), std::string::npos);  // bright yellow directly
    EXPECT_NE(frame.find("\033[41m"), std::string::npos);
    EXPECT_NE(delta.find('Z'), std::string::npos);
    // One changed cell needs little more than a cursor move, a colour and the letter; a full
    // redraw would be far beyond this limit.
    EXPECT_LT(delta.size(), 40u) << delta;
    EXPECT_EQ(p.Output.size(), second + 1);  // the unchanged frame sent nothing
    // Any key ends the child's WaitEvent; its body then returns and the program exits with 0.
    p.Send("x");
    EXPECT_EQ(p.Finish(), 0);
}

// The body draws once and then only waits, so the notice and the second FRAME must both come about
// while WaitEvent runs.
TEST(TerminalBackend, NoticeWhileTooSmallThenRedraws) {
    PtyProgram p([](int report) {
        ResetScreen();
        Write(1, 1, 0x07, "FRAME");
        PresentScreen();
        Tell(report, "r");
        KeyEvent ev;
        WaitEvent(ev, -1);
    });
    ASSERT_TRUE(p.WaitReports(1));
    ASSERT_TRUE(p.PumpUntil([&] { return p.Output.find("FRAME") != std::string::npos; }));
    p.Resize(60, 20);
    ASSERT_TRUE(p.PumpUntil([&] {
        return p.Output.find(
                   "mindestens 80x25 vergr\xC3\xB6\xC3\x9F"
                   "ern") != std::string::npos;
    }));
    // The first FRAME is still in Output, so the search for the redrawn one has to start behind
    // the notice.
    size_t notice = p.Output.size();
    p.Resize(80, 25);
    ASSERT_TRUE(p.PumpUntil([&] { return p.Output.find("FRAME", notice) != std::string::npos; }));
    p.Send("x");
    EXPECT_EQ(p.Finish(), 0);
}

// Runs SetUpLocale under the given environment, draws a frame corner, umlauts and a Greek
// letter, and reports the character type chosen; returns the first frame.
std::string DrawUnderLocale(std::initializer_list<std::pair<const char*, const char*>> env,
                            std::string& chosen) {
    // Capturing `env` copies only the view, not the pairs behind it. They must live until the
    // constructor has forked, which holds for a list written in the call or kept in a case table.
    PtyProgram p(
        [](int report) {
            ResetScreen();
            Write(1, 1, 0x07, "\xC9\xCD\xBB Gr\x81\xE1 \xE0!");  // ╔═╗ Grüß α!
            PresentScreen();
            Bell();
            // With nullptr setlocale only asks for the current name. The newline marks its end,
            // since the parent can't know the length beforehand.
            Tell(report, std::string(setlocale(LC_CTYPE, nullptr)) + "\n");
            KeyEvent ev;
            WaitEvent(ev, -1);
        },
        "xterm-256color",
        [env] {
            // LC_ALL outranks LC_CTYPE, and that outranks LANG. A variable left over from the test
            // run could override the case, so all are cleared first.
            for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"}) unsetenv(name);
            for (const auto& [name, value] : env) setenv(name, value, 1);
            SetUpLocale();
        });
    EXPECT_TRUE(p.PumpUntil([&] { return p.Reports.find('\n') != std::string::npos; }));
    EXPECT_TRUE(p.PumpUntil([&] { return p.Output.find('\a') != std::string::npos; }));
    chosen = p.Reports.substr(0, p.Reports.find('\n'));
    std::string frame = p.Output.substr(0, p.Output.find('\a'));
    p.Send("x");
    EXPECT_EQ(p.Finish(), 0);
    return frame;
}

TEST(TerminalBackend, LocaleWithoutACharacterSetDrawsInUtf8) {
    struct Case {
        const char* name;
        // Only refers to its pairs. The arrays behind them last as long as `cases` because Case is
        // a plain aggregate; a constructor taking the list would end that.
        std::initializer_list<std::pair<const char*, const char*>> env;
    };
    const Case cases[] = {
        {"nothing set", {}},
        {"C", {{"LANG", "C"}}},
        {"POSIX", {{"LC_ALL", "POSIX"}}},
        {"de_DE.UTF-8, not installed", {{"LANG", "de_DE.UTF-8"}}},
        {"C character type, German rest", {{"LANG", "de_DE.UTF-8"}, {"LC_CTYPE", "C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string chosen;
        std::string frame = DrawUnderLocale(c.env, chosen);
        EXPECT_EQ(chosen, "C.UTF-8");
        // The alpha, 0xE0 in cp437, must come out as CE B1. It shows that UTF-8 is really in use,
        // as a Latin character set has no such letter.
        EXPECT_NE(frame.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Gr\xC3\xBC\xC3\x9F \xCE\xB1!"),
                  std::string::npos);
        EXPECT_EQ(frame.find("\033(0"), std::string::npos);
    }
}

// A private de_DE.ISO-8859-15, made with localedef; empty when that cannot be done here.
std::string MakeLatin9Locale() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/finoza-locale-XXXXXX";
    if (mkdtemp(dir) == nullptr) return "";
    std::string command = std::string("localedef -i de_DE -f ISO-8859-15 ") + dir +
                          "/de_DE.ISO-8859-15 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    // The caller points LOCPATH at this directory and removes it when done.
    return dir;
}

TEST(TerminalBackend, LegacyLocaleDrawsInItsCharacterSetWithLineDrawing) {
    std::string dir = MakeLatin9Locale();
    if (dir.empty()) GTEST_SKIP() << "localedef cannot make de_DE.ISO-8859-15 here";
    std::string chosen;
    std::string frame =
        DrawUnderLocale({{"LOCPATH", dir.c_str()}, {"LANG", "de_DE.ISO-8859-15"}}, chosen);
    // DrawUnderLocale has waited for the child's end, so nobody needs the locale files any more.
    std::system(("rm -rf " + dir).c_str());
    EXPECT_EQ(chosen, "de_DE.ISO-8859-15");
    // The frame through the line-drawing set, the umlauts in Latin-9, the alpha it lacks as a.
    std::string text;  // without the colour changes in between
    // Drops a sequence only if nothing but digits and semicolons stands between \033[ and the next
    // m. "\033[0;1m" goes, and i lands on its m; "\033[3;1H" stays because the H comes first.
    // Without this, a colour change inside the text would break the search below.
    for (size_t i = 0; i < frame.size(); ++i) {
        size_t end = frame.find('m', i);
        if (frame.compare(i, 2, "\033[") == 0 && end != std::string::npos &&
            frame.find_first_not_of("0123456789;", i + 2) == end)
            i = end;
        else
            text += frame[i];
    }
    // After \033(0 the letters l, q and k stand for upper left corner, horizontal line and upper
    // right corner; \033(B returns to normal letters. FC and DF are ü and ß in Latin-9.
    EXPECT_NE(text.find("\033(0lqk\033(B Gr\xFC\xDF a!"), std::string::npos) << text;
}

// Text between the program and the locale: help and messages out, command-line names in.
TEST(LocaleText, ConvertsBetweenTheLocaleAndCp437) {
    // Later cases in this process read their texts in the locale they found.
    struct Restore {
        // Copied into a string, because a later setlocale call may overwrite the text the returned
        // pointer refers to.
        std::string Ctype = setlocale(LC_CTYPE, nullptr);
        ~Restore() {
            // Cleared before the old locale is set again, or the lookup would go to the private
            // directory, which is gone by then. The destructor also runs when the test is skipped
            // or an ASSERT returns early.
            unsetenv("LOCPATH");
            setlocale(LC_CTYPE, Ctype.c_str());
        }
    } restore;
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(LocaleToCp437("k\xC3\xA4se"), "k\x84se");
    // The three bytes of the euro give one question mark, not three; the stray FF gives one of its
    // own.
    EXPECT_EQ(LocaleToCp437("\xE2\x82\xAC\xFFx"), "??x");  // euro lacking in cp437, a bad byte
    EXPECT_EQ(Utf8ToLocale("f\xC3\xBChrt"), "f\xC3\xBChrt");

    ASSERT_NE(setlocale(LC_CTYPE, "C"), nullptr);  // a locale without umlauts
    // Umlauts become two letters (ö to oe, ß to ss, Ä to Ae) and the German quotation marks plain
    // ones; the euro, for which there is no spelling, becomes a question mark.
    EXPECT_EQ(Utf8ToLocale("Gr\xC3\xB6\xC3\x9F" "e \xC3\x84rger \xE2\x80\x9Ex\xE2\x80\x9C \xE2\x82\xAC"),
              "Groesse Aerger \"x\" ?");

    std::string dir = MakeLatin9Locale();
    if (dir.empty()) GTEST_SKIP() << "localedef cannot make de_DE.ISO-8859-15 here";
    setenv("LOCPATH", dir.c_str(), 1);
    const char* latin9 = setlocale(LC_CTYPE, "de_DE.ISO-8859-15");
    // setlocale has loaded the locale or failed by now, so the files can go before the first check
    // that might leave the test.
    std::system(("rm -rf " + dir).c_str());
    ASSERT_NE(latin9, nullptr);
    // A4 is the euro in Latin-9. It has no place in cp437, so it is replaced here, while the
    // opposite direction below keeps it and replaces only the alpha.
    EXPECT_EQ(LocaleToCp437("k\xE4se \xA4"), "k\x84se ?");
    EXPECT_EQ(Utf8ToLocale("f\xC3\xBChrt \xE2\x82\xAC \xCE\xB1"), "f\xFChrt \xA4 ?");
}

// Curses programs commonly prefer these two variables to the real size. If 20 by 10 were believed,
// the notice about the minimum size would appear in place of the frame.
TEST(TerminalBackend, SizeComesFromTheTerminalNotFromLinesAndColumns) {
    PtyProgram p(
        [](int report) {
            ResetScreen();
            Write(1, 1, 0x07, "FRAME");
            PresentScreen();
            Tell(report, "r");
            KeyEvent ev;
            WaitEvent(ev, -1);
        },
        "xterm-256color",
        [] {
            setenv("LINES", "10", 1);
            setenv("COLUMNS", "20", 1);
            // Passing a setup replaces the default one, so the locale has to be set here as well.
            setlocale(LC_ALL, "C.UTF-8");
        });
    ASSERT_TRUE(p.WaitReports(1));
    ASSERT_TRUE(p.PumpUntil([&] { return p.Output.find("FRAME") != std::string::npos; }));
    EXPECT_EQ(p.Output.find("mindestens 80x25"), std::string::npos);
    p.Send("x");
    EXPECT_EQ(p.Finish(), 0);
}

TEST(TerminalBackend, GivesTheTerminalBackOnEveryWayOut) {
    struct Case {
        const char* name;
        int signal;  // sent once the program waits; 0: it ends by itself
        std::function<void()> end;
        bool bySignal;
        int code;             // exit code, or the signal that killed it
        const char* message;  // on stderr after the screen is given back
    };
    const Case cases[] = {
        {"quit", 0, [] { ExitProgram(0); }, false, 0, nullptr},
        {"run-time error", 0, [] { RuntimeError(101, "SaveBookings", "KONTO.KON"); }, false, 101,
         "Runtime error 101 at SaveBookings"},
        {"SIGTERM", SIGTERM, nullptr, false, 128 + SIGTERM, nullptr},
        {"SIGHUP", SIGHUP, nullptr, false, 128 + SIGHUP, nullptr},
        {"SIGSEGV", SIGSEGV, nullptr, true, SIGSEGV, nullptr},
        {"SIGABRT", SIGABRT, nullptr, true, SIGABRT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holding `c` by reference is fine across the fork, as the child has its own copy of the
        // table.
        PtyProgram p([&c](int report) {
            ResetScreen();
            // Hides the cursor; ExpectTerminalGivenBack needs to see it switched off once to check
            // that it is switched on again.
            SetCursorShape(0x20, 0);
            PresentScreen();
            if (c.end) c.end();
            // Reached only by the signal cases, since the other two end inside `end`. The report
            // follows PresentScreen, so the signal hits a program whose screen is already up.
            Tell(report, "w");
            for (KeyEvent ev;;) WaitEvent(ev, -1);
        });
        if (c.signal != 0) {
            ASSERT_TRUE(p.WaitReports(1));
            kill(p.Pid, c.signal);
        }
        int status = p.Finish();
        // SIGTERM and SIGHUP must lead to an ordinary exit, 128 + 15 = 143 for SIGTERM. After a
        // crash signal the process must still die of that very signal, so that its parent sees the
        // true cause.
        if (c.bySignal) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.code);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.code);
        }
        ExpectTerminalGivenBack(p);
        if (c.message) {
            size_t at = p.Output.find(c.message);
            ASSERT_NE(at, std::string::npos);
            // A message printed before the alternate screen is left would vanish with it.
            EXPECT_GT(at, p.Output.rfind("\033[?1049l"));
        }
    }
}

TEST(TerminalBackend, SuspendHandsOverACookedTerminalAndResumeRedraws) {
    PtyProgram p([](int report) {
        ResetScreen();
        Write(1, 1, 0x07, "FRAME");
        PresentScreen();
        CurrentBackend().Suspend();
        Tell(report, "s");
        char line[16];
        // In line mode read returns the whole line at once, so n is 3 for "go" and its newline.
        ssize_t n = read(STDIN_FILENO, line, sizeof line);  // as a shell would: one line
        CurrentBackend().Resume();
        Tell(report, n == 3 ? "r" : "?");
        KeyEvent ev;
        WaitEvent(ev, -1);
    });
    ASSERT_TRUE(p.WaitReports(1));
    // The child is suspended and does nothing but read, so the modes can't change during the
    // comparison.
    EXPECT_TRUE(SameModes(p.ModesNow(), p.Before));
    p.Send("go\n");
    ASSERT_TRUE(p.WaitReports(2));
    EXPECT_EQ(p.Reports, "sr");
    EXPECT_FALSE(SameModes(p.ModesNow(), p.Before));  // raw again
    ASSERT_TRUE(p.PumpUntil([&] {
        // Sent as "go\n", it comes back as "go\r\n" because the kernel echoes it and expands the
        // newline. That echo appears only in the normal modes, and it marks the moment between
        // Suspend and Resume.
        size_t echoed = p.Output.find("go\r\n");
        return echoed != std::string::npos && p.Output.find("FRAME", echoed) != std::string::npos;
    }));
    size_t echoed = p.Output.find("go\r\n");
    // If the sequence were missing, rfind would return npos and this comparison would fail as
    // well.
    EXPECT_LT(p.Output.rfind("\033[?1049l", echoed), echoed);  // the shell saw the primary screen
    EXPECT_GT(p.Output.find("\033[?1049h", echoed), echoed);
    p.Send("x");
    EXPECT_EQ(p.Finish(), 0);
}

TEST(TerminalBackend, IgnoresInterruptSignalsAndKeepsWaiting) {
    PtyProgram p([](int report) {
        Tell(report, "w");
        KeyEvent ev;
        WaitEvent(ev, -1);
        Tell(report, std::string_view(reinterpret_cast<const char*>(&ev.Code), 1));
    });
    ASSERT_TRUE(p.WaitReports(1));
    // All are sent before the key, so the k can only be reported if the program survived them and
    // went on waiting.
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGWINCH}) kill(p.Pid, sig);
    p.Send("k");
    ASSERT_TRUE(p.WaitReports(2));
    EXPECT_EQ(p.Reports[1], 'k');
    EXPECT_EQ(p.Finish(), 0);
}

// A loop that only asks whether a key waits, as the print does while the printer is stalled.
TEST(TerminalBackend, EndsOnSigtermWhileAKeyWaitsUnread) {
    PtyProgram p([](int report) {
        ResetScreen();
        SetCursorShape(0x20, 0);
        PresentScreen();
        while (!EventPending()) usleep(1000);
        Tell(report, "k");
        // The x stays unread and WaitEvent is not called, so SIGTERM has to take effect while the
        // program merely asks for pending keys.
        for (;;) {
            EventPending();
            usleep(1000);
        }
    });
    p.Send("x");
    ASSERT_TRUE(p.WaitReports(1));
    kill(p.Pid, SIGTERM);
    int status = p.Finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    ExpectTerminalGivenBack(p);
}

// Forks by hand because PtyProgram would leave with 90 on a refused terminal, and the text of the
// error is what counts here.
TEST(TerminalBackend, UnknownTerminalTypeIsRefused) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        login_tty(slave);
        setenv("TERM", "no-such-terminal", 1);
        std::string error;
        Backend* b = StartTerminal(error);
        Tell(pipeFds[1], b ? std::string("started") : error);
        _exit(0);
    }
    // With this end still open in the parent, the read loop below would not see the end of the
    // pipe and would hang.
    close(pipeFds[1]);
    close(slave);
    std::string error;
    char buf[256];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        error.append(buf, static_cast<size_t>(n));
    waitpid(pid, nullptr, 0);
    close(pipeFds[0]);
    close(master);
    EXPECT_EQ(error, "unbekannter Terminaltyp \"no-such-terminal\" (TERM)");
}

// A child program finds the last frame on the normal screen in the terminal's own modes, runs
// as the terminal's foreground group, and the program takes the terminal back afterwards.
TEST(TerminalBackend, AChildGetsTheForegroundInNormalModeAndGivesTheTerminalBack) {
    char dir[] = "/tmp/finoza-child-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string base = dir;
    std::string script = base + "/child.sh";
    {
        // The shell splits its own stat line into words: $5 is its process group, $8 the
        // foreground group of its terminal. This counts on a script name without spaces, as the
        // name is the second word.
        std::string text = "#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho \"$5 $8\" > " + base +
                           "/fg.txt\nstty -a > " + base + "/modes.txt\n";
        int fd = open(script.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        // Must be closed before the script runs: Linux refuses to execute a file that is still
        // open for writing.
        close(fd);
    }
    PtyProgram p([&](int report) {
        ResetScreen();
        Write(30, 2, 0x0B, "HANDOVER");
        SetCursorPos(1, 3);
        int rc = RunProgram(script);
        Tell(report, rc == 0 ? "r" : "?");
        KeyEvent ev;
        WaitEvent(ev, -1);
    });
    // RunProgram returns after the script has ended, so both files are complete once this report
    // arrives.
    ASSERT_TRUE(p.WaitReports(1));
    EXPECT_EQ(p.Reports, "r");
    // A missing file gives an empty text, which then fails the checks on its content.
    auto slurp = [](const std::string& name) {
        std::string text;
        char buf[4096];
        int fd = open(name.c_str(), O_RDONLY);
        for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
        if (fd >= 0) close(fd);
        return text;
    };
    int group = 0, foreground = 0;
    ASSERT_EQ(std::sscanf(slurp(base + "/fg.txt").c_str(), "%d %d", &group, &foreground), 2);
    EXPECT_EQ(group, foreground);          // the child's own group has the terminal
    // login_tty made the program a session leader, so its group number equals its process id.
    EXPECT_NE(group, p.Pid);               // and it is not ours
    std::string modes = slurp(base + "/modes.txt");
    // stty writes "-icanon" for a mode that is off, so the leading space accepts only the
    // switched-on form. The space after echo keeps echoe and echok from matching.
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    // On the normal screen: the frame's text, then the cursor placed at row 3, column 1.
    ASSERT_TRUE(p.PumpUntil([&] { return p.Output.rfind("\033[?1049h") > p.Output.find("HANDOVER"); }));
    // The frame was also drawn on the alternate screen before. Searching from the first switch
    // back finds the copy on the normal screen.
    size_t left = p.Output.find("\033[?1049l");
    size_t shown = p.Output.find("HANDOVER", left);
    ASSERT_NE(shown, std::string::npos);
    EXPECT_NE(p.Output.find("\033[3;1H", shown), std::string::npos);
    EXPECT_FALSE(SameModes(p.ModesNow(), p.Before));  // raw again
    p.Send("x");
    EXPECT_EQ(p.Finish(), 0);
    std::filesystem::remove_all(base);
}
