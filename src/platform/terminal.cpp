// The ncurses terminal: presents screen memory, turns keys and mouse reports into key events,
// and turns SIGTERM, SIGHUP and SIGWINCH into work for the main thread (a self-pipe beside
// the terminal in every poll). Crash signals only give the terminal back and die.
#define NCURSES_WIDECHAR 1
#include "platform/terminal.h"
#include <fcntl.h>
#include <ncurses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <span>
#include <utility>
#include <vector>
#include "platform/cp437.h"
#include "platform/runtime.h"
#include "platform/terminal_input.h"
#include "platform/terminal_render.h"

namespace {
using Clock = std::chrono::steady_clock;

int SignalPipe[2] = {-1, -1};
struct termios ShellModes;
volatile sig_atomic_t HaveShellModes = 0;
volatile sig_atomic_t CursesUp = 0;      // the crash handler must call endwin
volatile sig_atomic_t MotionMouse = 0;   // we switched on any-motion mouse reports
alignas(16) char CrashStack[64 * 1024];  // a stack overflow still gets the terminal back

constexpr char MotionOn[] = "\033[?1003h";
constexpr char MotionOff[] = "\033[?1003l";

void OnSignal(int signo) {
    int saved = errno;
    auto b = static_cast<unsigned char>(signo);
    ssize_t ignored = write(SignalPipe[1], &b, 1);  // a full pipe already holds a wake-up
    (void)ignored;
    errno = saved;
}

// Caught rather than ignored, so a child process starts with the default action again.
void OnHarmlessSignal(int) {}

void OnCrash(int signo) {
    if (CursesUp) {
        if (MotionMouse) {
            ssize_t ignored = write(STDOUT_FILENO, MotionOff, sizeof MotionOff - 1);
            (void)ignored;
        }
        endwin();  // not async-signal-safe; the process dies anyway
    }
    if (HaveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &ShellModes);
    raise(signo);  // SA_RESETHAND: the default action this time
}

bool InstallSignalHandlers() {
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = OnSignal;
    for (int sig : {SIGTERM, SIGHUP, SIGWINCH}) sigaction(sig, &sa, nullptr);
    // Raw mode makes ^C, ^\ and ^Z keys; sent from outside they are ignored.
    sa.sa_handler = OnHarmlessSignal;
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) sigaction(sig, &sa, nullptr);

    stack_t ss{};
    ss.ss_sp = CrashStack;
    ss.ss_size = sizeof CrashStack;
    sigaltstack(&ss, nullptr);
    sa.sa_handler = OnCrash;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL}) sigaction(sig, &sa, nullptr);
    return true;
}

void DefaultSignals() {
    for (int sig : {SIGTERM, SIGHUP, SIGWINCH}) signal(sig, SIG_DFL);
}

const char* StringCap(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool TextFits(const wchar_t* text) {
    for (; *text; ++text)
        if (wcwidth(*text) != 1) return false;
    return true;
}

class TerminalBackend final : public Backend {
public:
    bool Start(std::string& error);
    void Present(const Cell* cells, int cursorCol, int cursorRow, bool cursorVisible) override;
    bool WaitEvent(KeyEvent& event, int timeoutMs) override;
    bool EventPending() override;
    DateTime Now() override;
    void Pause(int pauseMs) override;
    void Sound(int hz) override;
    void NoSound() override {}
    void Bell() override { beep(); }
    bool Monochrome() override { return Mode == ColorMode::Mono; }
    bool Suspend() override;
    void Resume() override;
    void WaitChild(int fd) override;
    void Shutdown() override;

private:
    enum class View { Unknown, Notice, Frame };

    void SetUpColors();
    void SetUpMouse();
    void SetUpCtrlKeys();
    void SetUpGlyphs();
    bool Poll(int timeoutMs, bool withInput);
    void HandleSignals();
    void ReadInput();
    bool DecodeByte(char byte, std::vector<TermInput>& burst);
    void TakeMouse(std::vector<TermInput>& burst);
    bool MapKey(int code, TermKey& key) const;
    void Resized();
    void Repaint();
    void ShowNotice();
    void DrawCell(int index);
    void PlaceCursor();
    void SetMotionReports(bool on);
    void ShowFrameForChild();

    SCREEN* Screen = nullptr;
    bool Active = false;  // ncurses owns the terminal (not suspended)
    bool Down = false;    // Shutdown ran
    ColorMode Mode = ColorMode::Mono;
    bool MouseMotionCapable = false;
    View Shown = View::Unknown;
    std::array<Cell, ScreenCellCount> Frame{};  // what the program last presented
    int CurCol = 1, CurRow = 1;
    bool CurVisible = false;
    int CursorState = -1;  // the last curs_set value
    std::array<wchar_t, 256> Glyphs{};
    std::array<attr_t, 256> Acs{};  // A_ALTCHARSET where the glyph is a line-drawing one
    bool UnicodeNotice = true;
    std::deque<KeyEvent> Queue;
    InputDecoder Decoder;
    std::mbstate_t MbState{};  // a multibyte character may span two reads
    bool MidSequence = false;
    std::vector<std::pair<int, TermKey>> CtrlKeyCodes;
    int EmptyReads = 0;
};

TerminalBackend* Instance = nullptr;

void ShutdownInstance() {
    if (Instance) Instance->Shutdown();
}

bool TerminalBackend::Start(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "Standardein- und -ausgabe m\u00fcssen ein Terminal sein";
        return false;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        error = "TERM ist nicht gesetzt, der Terminaltyp ist unbekannt";
        return false;
    }
    if (tcgetattr(STDIN_FILENO, &ShellModes) == 0) HaveShellModes = 1;
    // Before newterm, so ncurses keeps its own handlers out of the way.
    if (!InstallSignalHandlers()) {
        error = "die Signal-Pipe l\u00e4sst sich nicht anlegen";
        return false;
    }
    // The size comes from the terminal, not from LINES and COLUMNS in the environment.
    use_env(FALSE);
    use_tioctl(TRUE);
    Screen = newterm(nullptr, stdout, stdin);
    if (Screen == nullptr) {
        error = std::string("unbekannter Terminaltyp \"") + term + "\" (TERM)";
        return false;
    }
    set_term(Screen);
    CursesUp = 1;
    Active = true;
    if (StringCap("cup") == nullptr) {
        Shutdown();
        error = std::string("der Terminaltyp \"") + term + "\" kann den Cursor nicht setzen";
        return false;
    }
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    typeahead(-1);  // a frame always goes out whole
    // 25 ms: Alt+letter (ESC, then the letter) still arrives as one key, and a lone Esc
    // feels instant.
    set_escdelay(25);
    SetUpColors();
    SetUpMouse();
    SetUpCtrlKeys();
    SetUpGlyphs();
    return true;
}

void TerminalBackend::SetUpColors() {
    const char* noColor = std::getenv("NO_COLOR");
    Mode = ColorMode::Mono;
    if ((noColor != nullptr && *noColor != '\0') || !has_colors() || start_color() != OK) return;
    if (COLORS >= 16 && COLOR_PAIRS >= PairCount(ColorMode::Colors16))
        Mode = ColorMode::Colors16;
    else if (COLORS >= 8 && COLOR_PAIRS >= PairCount(ColorMode::Colors8))
        Mode = ColorMode::Colors8;
    else
        return;
    // Pair 0 then means the terminal's own colours, which ncurses falls back to after each
    // update: a plain reset instead of setting white on black again. With 8 colours pair 0
    // is in use.
    if (Mode == ColorMode::Colors16) use_default_colors();
    int fgCount = Mode == ColorMode::Colors16 ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < fgCount; ++fg)
            if (short pair = PairNumber(fg, bg, Mode); pair != 0)
                init_pair(pair, TerminalColor(fg), TerminalColor(bg));
}

void TerminalBackend::SetUpMouse() {
    mouseinterval(0);  // presses as they come, no click detection
    if (mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr) == 0) return;
    // ncurses asks an xterm for button reports only; movement needs mode 1003.
    const char* kmous = StringCap("kmous");
    MouseMotionCapable = kmous != nullptr && kmous[0] == '\033' && kmous[1] == '[';
    SetMotionReports(true);
}

void TerminalBackend::SetMotionReports(bool on) {
    if (!MouseMotionCapable || (MotionMouse != 0) == on) return;
    // Straight to the terminal: ncurses has flushed its own buffer after every refresh.
    const char* seq = on ? MotionOn : MotionOff;
    ssize_t ignored = write(STDOUT_FILENO, seq, std::strlen(seq));
    (void)ignored;
    MotionMouse = on ? 1 : 0;
}

void TerminalBackend::SetUpCtrlKeys() {
    struct CtrlKey {
        const char* Cap;
        const char* Xterm;
        TermKey Key;
    };
    static const CtrlKey keys[] = {
        {"kLFT5", "\033[1;5D", TermKey::CtrlLeft}, {"kRIT5", "\033[1;5C", TermKey::CtrlRight},
        {"kUP5", "\033[1;5A", TermKey::CtrlUp},    {"kDN5", "\033[1;5B", TermKey::CtrlDown},
        {"kHOM5", "\033[1;5H", TermKey::CtrlHome}, {"kEND5", "\033[1;5F", TermKey::CtrlEnd},
        {"kPRV5", "\033[5;5~", TermKey::CtrlPgUp}, {"kNXT5", "\033[6;5~", TermKey::CtrlPgDn},
    };
    int nextFree = KEY_MAX + 1;
    // The terminfo entry's sequence, and the xterm one that terminals emulating it (tmux
    // among them) send even when their entry lacks it.
    for (const CtrlKey& k : keys) {
        for (const char* seq : {StringCap(k.Cap), k.Xterm}) {
            if (seq == nullptr) continue;
            int code = key_defined(seq);
            if (code < 0) continue;  // a prefix of another key's sequence
            if (code == 0) {
                for (char* bound; (bound = keybound(nextFree, 0)) != nullptr; ++nextFree)
                    std::free(bound);
                code = nextFree++;
                if (define_key(seq, code) != OK) continue;
            }
            CtrlKeyCodes.emplace_back(code, k.Key);
        }
    }
    // Home and End as VT220 and rxvt send them (tmux does so whatever TERM says), where the
    // terminfo entry has other sequences.
    static const std::pair<const char*, int> homeEnd[] = {
        {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
        {"\033[H", KEY_HOME},  {"\033[F", KEY_END},  {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
    };
    // The arrows in both forms: a terminal may ignore the application cursor mode (CSI) or
    // have an entry that knows only CSI while it sends SS3.
    static const std::pair<const char*, int> arrows[] = {
        {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},   {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
    };
    for (const auto& table : {std::span(homeEnd), std::span(arrows)})
        for (const auto& [seq, code] : table)
            if (key_defined(seq) == 0) define_key(seq, code);
}

// What each cp437 byte shows: its Unicode character where the locale can show it in one
// cell; else, for lines, blocks and arrows, the terminal's line-drawing set (ncurses falls back
// to ASCII where the terminal has none); else a one-cell ASCII stand-in.
void TerminalBackend::SetUpGlyphs() {
    for (int ch = 0; ch < 256; ++ch) {
        auto byte = static_cast<uint8_t>(ch);
        auto u = static_cast<wchar_t>(Cp437ToUnicode(byte));
        Acs[ch] = 0;
        if (wcwidth(u) == 1) {
            Glyphs[ch] = u;
        } else if (char letter = AcsLetter(byte); letter != 0) {
            chtype acs = NCURSES_ACS(letter);
            Glyphs[ch] = static_cast<wchar_t>(acs & A_CHARTEXT);
            Acs[ch] = acs & A_ATTRIBUTES;
        } else {
            Glyphs[ch] = static_cast<wchar_t>(AsciiFallback(byte));
        }
    }
    UnicodeNotice = TextFits(L"\u00f6\u00df");
}

void TerminalBackend::Present(const Cell* cells, int cursorCol, int cursorRow, bool cursorVisible) {
    bool changed = cursorCol != CurCol || cursorRow != CurRow || cursorVisible != CurVisible;
    CurCol = cursorCol;
    CurRow = cursorRow;
    CurVisible = cursorVisible;
    if (!Active || Shown != View::Frame) {
        std::copy(cells, cells + ScreenCellCount, Frame.begin());
        if (Active) Repaint();
        return;
    }
    for (int i = 0; i < ScreenCellCount; ++i) {
        if (cells[i].Char == Frame[i].Char && cells[i].Attr == Frame[i].Attr) continue;
        Frame[i] = cells[i];
        DrawCell(i);
        changed = true;
    }
    if (!changed) return;
    PlaceCursor();
    wrefresh(stdscr);
}

void TerminalBackend::Repaint() {
    if (LINES < ScreenRows || COLS < ScreenCols) {
        ShowNotice();
        return;
    }
    werase(stdscr);
    for (int i = 0; i < ScreenCellCount; ++i) DrawCell(i);
    PlaceCursor();
    wrefresh(stdscr);
    Shown = View::Frame;
}

void TerminalBackend::ShowNotice() {
    const wchar_t* lines[2] = {
        UnicodeNotice ? L"Bitte das Fenster auf mindestens 80x25 vergr\u00f6\u00dfern"
                      : L"Bitte das Fenster auf mindestens 80x25 vergroessern",
        L"Please enlarge the window to at least 80x25",
    };
    werase(stdscr);
    for (int i = 0; i < 2; ++i) {
        int length = static_cast<int>(std::wcslen(lines[i]));
        int row = std::max(0, LINES / 2 - 1) + i;
        if (row >= LINES) break;
        mvwaddnwstr(stdscr, row, std::max(0, (COLS - length) / 2), lines[i], COLS);
    }
    if (CursorState != 0) {
        curs_set(0);
        CursorState = 0;
    }
    leaveok(stdscr, TRUE);
    wrefresh(stdscr);
    Shown = View::Notice;
}

void TerminalBackend::DrawCell(int index) {
    const Cell& cell = Frame[index];
    CellStyle style = StyleFor(cell.Attr, Mode);
    attr_t attrs = Acs[cell.Char];
    if (style.Bold) attrs |= A_BOLD;
    if (style.Blink) attrs |= A_BLINK;
    if (style.Reverse) attrs |= A_REVERSE;
    if (style.Underline) attrs |= A_UNDERLINE;
    wchar_t text[2] = {Glyphs[cell.Char], 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, style.Pair, nullptr);
    // The bottom right cell reports an error (the cursor cannot move past it) but is drawn.
    mvwadd_wch(stdscr, index / ScreenCols, index % ScreenCols, &cc);
}

void TerminalBackend::PlaceCursor() {
    int want = CurVisible ? 1 : 0;
    if (want != CursorState) {
        curs_set(want);
        CursorState = want;
    }
    leaveok(stdscr, CurVisible ? FALSE : TRUE);  // a hidden cursor need not be moved
    if (CurVisible)
        wmove(stdscr, std::clamp(CurRow, 1, ScreenRows) - 1, std::clamp(CurCol, 1, ScreenCols) - 1);
}

// Waits for input (when withInput) or a signal; false on timeout or interruption.
bool TerminalBackend::Poll(int timeoutMs, bool withInput) {
    pollfd fds[2] = {{SignalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    int n = poll(fds, withInput ? 2 : 1, timeoutMs);
    if (n <= 0) return false;
    if (fds[0].revents & POLLIN) HandleSignals();
    if (!withInput) return false;
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) ExitProgram(128 + SIGHUP);
    return (fds[1].revents & POLLIN) != 0;
}

void TerminalBackend::HandleSignals() {
    unsigned char buf[64];
    bool resized = false;
    int ending = 0;
    for (ssize_t n; (n = read(SignalPipe[0], buf, sizeof buf)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == SIGWINCH)
                resized = true;
            else if (ending == 0)
                ending = buf[i];
        }
    }
    if (ending != 0) ExitProgram(128 + ending);
    if (resized) Resized();
}

void TerminalBackend::Resized() {
    if (!Active) return;  // Resume looks at the size anyway
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    Repaint();
}

bool TerminalBackend::MapKey(int code, TermKey& key) const {
    switch (code) {
    case KEY_UP: key = TermKey::Up; return true;
    case KEY_DOWN: key = TermKey::Down; return true;
    case KEY_LEFT: key = TermKey::Left; return true;
    case KEY_RIGHT: key = TermKey::Right; return true;
    case KEY_HOME:
    case KEY_FIND: key = TermKey::Home; return true;
    case KEY_END:
    case KEY_SELECT: key = TermKey::End; return true;
    case KEY_PPAGE: key = TermKey::PgUp; return true;
    case KEY_NPAGE: key = TermKey::PgDn; return true;
    case KEY_IC: key = TermKey::Ins; return true;
    case KEY_DC: key = TermKey::Del; return true;
    case KEY_BTAB: key = TermKey::ShiftTab; return true;
    case KEY_BACKSPACE: key = TermKey::Backspace; return true;
    case KEY_ENTER: key = TermKey::Enter; return true;
    default: break;
    }
    if (code >= KEY_F(1) && code <= KEY_F(12)) {
        key = static_cast<TermKey>(static_cast<int>(TermKey::F1) + code - KEY_F(1));
        return true;
    }
    for (const auto& [ctrlCode, ctrlKey] : CtrlKeyCodes) {
        if (ctrlCode == code) {
            key = ctrlKey;
            return true;
        }
    }
    return false;
}

void TerminalBackend::TakeMouse(std::vector<TermInput>& burst) {
    MEVENT me;
    if (getmouse(&me) != OK) return;
    MouseAction action = MouseAction::Other;
    // A press and its release read in one go come as a click, whatever the interval.
    if (me.bstate &
        (BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED))
        action = MouseAction::LeftPress;
    else if (me.bstate &
             (BUTTON3_PRESSED | BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED))
        action = MouseAction::RightPress;
    else if (me.bstate & BUTTON4_PRESSED)
        action = MouseAction::WheelUp;
    else if (me.bstate & BUTTON5_PRESSED)
        action = MouseAction::WheelDown;
    else if (me.bstate & REPORT_MOUSE_POSITION)
        action = MouseAction::Motion;
    burst.push_back(TermInput::Pointer(action, me.x, me.y));
}

// Feeds one byte to the locale's decoder; false when bytes turned out to be no character
// (an unfinished sequence cut short counts once, and the byte that cut it starts afresh).
bool TerminalBackend::DecodeByte(char byte, std::vector<TermInput>& burst) {
    bool clean = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        wchar_t wc = 0;
        size_t n = std::mbrtowc(&wc, &byte, 1, &MbState);
        if (n == static_cast<size_t>(-2)) {
            MidSequence = true;
            return clean;
        }
        if (n != static_cast<size_t>(-1)) {
            MidSequence = false;
            burst.push_back(TermInput::Character(static_cast<char32_t>(wc)));
            return clean;
        }
        MbState = std::mbstate_t{};
        clean = false;
        if (!MidSequence) return false;  // the byte itself is none
        MidSequence = false;
    }
    return false;
}

// Takes everything ncurses can give without waiting, so nothing stays buffered inside it
// while we block in poll.
void TerminalBackend::ReadInput() {
    std::vector<TermInput> burst;
    bool any = false;
    int undecodable = 0;
    wtimeout(stdscr, 0);
    // Bytes, not wide characters: the terminal library drops an undecodable byte together
    // with the input behind it, so the locale's decoding is done here.
    for (int code; (code = wgetch(stdscr)) != ERR;) {
        any = true;
        if (code < KEY_MIN) {
            if (!DecodeByte(static_cast<char>(code), burst)) ++undecodable;
            continue;
        }
        TermKey key;
        if (code == KEY_MOUSE)
            TakeMouse(burst);
        else if (code == KEY_RESIZE)
            Resized();
        else if (MapKey(code, key))
            burst.push_back(TermInput::Named(key));
    }
    // A terminal that stays readable but yields nothing is gone.
    EmptyReads = any ? 0 : EmptyReads + 1;
    if (EmptyReads > 100) ExitProgram(128 + SIGHUP);
    std::vector<KeyEvent> events;
    int dropped = Decoder.Decode(burst, events);
    // While the notice hides the screen a key would act on what the user cannot see (a
    // confirmation, a deletion): it is refused instead.
    if (Shown == View::Notice) {
        if (std::any_of(events.begin(), events.end(),
                        [](const KeyEvent& e) { return e.Kind != EventKind::MouseMove; }))
            beep();
        events.clear();
    }
    Queue.insert(Queue.end(), events.begin(), events.end());
    // Refused like any other key: a character cp437 lacks, or bytes that are no character.
    for (int i = 0; i < dropped + undecodable; ++i) beep();
}

bool TerminalBackend::WaitEvent(KeyEvent& event, int timeoutMs) {
    Clock::time_point start = Clock::now();
    for (;;) {
        if (!Queue.empty()) {
            event = Queue.front();
            Queue.pop_front();
            return true;
        }
        int remaining = -1;
        if (timeoutMs >= 0) {
            auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            remaining = std::max(0, timeoutMs - static_cast<int>(elapsed.count()));
        }
        if (Poll(remaining, true))
            ReadInput();
        else if (remaining == 0)
            return false;
    }
}

bool TerminalBackend::EventPending() {
    // Signals are looked at even while keys wait: a loop that only asks must still end on SIGTERM.
    if (Poll(0, Queue.empty())) ReadInput();
    return !Queue.empty();
}

DateTime TerminalBackend::Now() {
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void TerminalBackend::Pause(int pauseMs) {
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(0, pauseMs));
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        Poll(static_cast<int>(std::max<decltype(left)>(0, left)), false);
        if (left <= 0) return;
    }
}

void TerminalBackend::Sound(int) { beep(); }

bool TerminalBackend::Suspend() {
    if (!Active || Down) return false;
    SetMotionReports(false);
    def_prog_mode();
    endwin();
    Active = false;
    CursesUp = 0;
    ShowFrameForChild();
    return true;
}

void TerminalBackend::Resume() {
    if (Active || Down) return;
    reset_prog_mode();
    Active = true;
    CursesUp = 1;
    SetMotionReports(true);
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    CursorState = -1;
    clearok(curscr, TRUE);
    Repaint();
}

// ---- A child process on the terminal ----

std::string* ChildOutput = nullptr;
int PutChildOutput(int ch) {
    ChildOutput->push_back(static_cast<char>(ch));
    return ch;
}

// A terminfo string without its padding ($<5>): no terminal of today needs the delay.
void PutCap(const char* cap) {
    if (cap == nullptr) return;
    for (const char* p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        ChildOutput->push_back(*p);
    }
}

// The normal screen gets the last frame, cleared in the colours under the cursor, so a shell
// starts on the program's own screen and writes on in those colours.
void TerminalBackend::ShowFrameForChild() {
    const char* clearCap = StringCap("clear");
    const char* cup = StringCap("cup");
    const char* cnorm = StringCap("cnorm");
    std::string out;
    ChildOutput = &out;
    // The line-drawing set of a non-UTF-8 locale goes with the colours, as in DrawCell.
    auto setAttr = [this](uint8_t attr, attr_t lineDrawing = A_NORMAL) {
        CellStyle style = StyleFor(attr, Mode);
        attr_t attrs = lineDrawing;
        if (style.Bold) attrs |= A_BOLD;
        if (style.Reverse) attrs |= A_REVERSE;
        if (style.Underline) attrs |= A_UNDERLINE;
        vid_puts(attrs, style.Pair, nullptr, PutChildOutput);
    };
    int rows = std::min(LINES, ScreenRows), cols = std::min(COLS, ScreenCols);
    int curRow = std::clamp(CurRow, 1, rows) - 1, curCol = std::clamp(CurCol, 1, cols) - 1;
    uint8_t blank = Frame[static_cast<size_t>(curRow * ScreenCols + curCol)].Attr & 0x7F;
    setAttr(blank);
    PutCap(clearCap);
    uint8_t current = blank;
    attr_t currentSet = A_NORMAL;
    for (int row = 0; row < rows; ++row) {
        bool placed = false;
        for (int col = 0; col < cols; ++col) {
            const Cell& cell = Frame[static_cast<size_t>(row * ScreenCols + col)];
            if (cell.Char == ' ' && (cell.Attr & 0x70) == (blank & 0x70)) {
                placed = false;
                continue;
            }
            if (!placed && cup) PutCap(tiparm(cup, row, col));
            placed = true;
            uint8_t attr = cell.Attr & 0x7F;
            if (attr != current || Acs[cell.Char] != currentSet) {
                current = attr;
                currentSet = Acs[cell.Char];
                setAttr(current, currentSet);
            }
            char mb[MB_LEN_MAX];
            std::mbstate_t state{};
            size_t n = std::wcrtomb(mb, Glyphs[cell.Char], &state);
            if (n == static_cast<size_t>(-1)) out += AsciiFallback(cell.Char);
            else out.append(mb, n);
        }
    }
    if (current != blank || currentSet != A_NORMAL) setAttr(blank);
    if (cup) PutCap(tiparm(cup, curRow, curCol));
    PutCap(cnorm);
    ChildOutput = nullptr;
    for (size_t done = 0; done < out.size();) {
        ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void TerminalBackend::WaitChild(int fd) {
    pollfd fds[2] = {{SignalPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (fds[0].revents & POLLIN) HandleSignals();  // a resize waits for Resume
        if (fds[1].revents != 0) return;
    }
}
// ---- end of the child process block ----

void TerminalBackend::Shutdown() {
    if (Down) return;
    Down = true;
    if (Active) {
        SetMotionReports(false);
        curs_set(1);
        endwin();
        Active = false;
    }
    CursesUp = 0;
    DefaultSignals();
}
}  // namespace

Backend* StartTerminal(std::string& error) {
    auto* backend = new TerminalBackend;
    if (!backend->Start(error)) {
        backend->Shutdown();
        delete backend;
        return nullptr;
    }
    Instance = backend;
    InstallBackend(backend);
    AddTerminationAction(ShutdownInstance);
    std::atexit(ShutdownInstance);  // also when the termination actions were reset
    return backend;
}
