/*
 * Runs a program or routine on one worker thread while the test thread queues key events into the
 * headless platform and reads the screen back. The constructor enters a new temporary directory
 * and resets the program's state, Launch starts the worker, and the destructor joins it before it
 * gives the directory back. Input calls only queue, so a test calls WaitIdle between its keys and
 * its checks. The working directory and the exit hook belong to the whole process, so two
 * scenarios must not live at once.
 */
#include "support/scenario.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include "app/main_loop.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "reports/print_queue.h"

namespace fs = std::filesystem;

namespace {
// Carries the exit code from the exit hook up to the catch in Launch. An exit inside the program
// thus unwinds the worker's stack and leaves the test process running.
struct ProgramExit {
    int Code;
};
[[noreturn]] void ThrowExit(int code) { throw ProgramExit{code}; }

KeyEvent Ext(uint8_t scan) { return KeyEvent{EventKind::Extended, scan, 0, 0}; }
KeyEvent Ch(uint8_t ch) { return KeyEvent{EventKind::Char, ch, 0, 0}; }

KeyEvent EventFor(K key) {
    switch (key) {
    case K::F1: return Ext(Scan::F1);
    case K::F2: return Ext(Scan::F2);
    case K::F3: return Ext(Scan::F3);
    case K::F4: return Ext(Scan::F4);
    case K::F5: return Ext(Scan::F5);
    case K::F6: return Ext(Scan::F6);
    case K::F7: return Ext(Scan::F7);
    case K::F8: return Ext(Scan::F8);
    case K::F9: return Ext(Scan::F9);
    case K::F10: return Ext(Scan::F10);
    // These four are characters, not scan codes, so typing "\r" queues the same event as
    // Press(K::Enter).
    case K::Esc: return Ch(27);
    case K::Enter: return Ch(13);
    case K::Tab: return Ch(9);
    case K::Backspace: return Ch(8);
    case K::Up: return Ext(Scan::Up);
    case K::Down: return Ext(Scan::Down);
    case K::Left: return Ext(Scan::Left);
    case K::Right: return Ext(Scan::Right);
    case K::Home: return Ext(Scan::Home);
    case K::End: return Ext(Scan::End);
    case K::PgUp: return Ext(Scan::PgUp);
    case K::PgDn: return Ext(Scan::PgDn);
    case K::Ins: return Ext(Scan::Ins);
    case K::Del: return Ext(Scan::Del);
    case K::CtrlLeft: return Ext(Scan::CtrlLeft);
    case K::CtrlRight: return Ext(Scan::CtrlRight);
    case K::CtrlHome: return Ext(Scan::CtrlHome);
    case K::CtrlEnd: return Ext(Scan::CtrlEnd);
    case K::CtrlPgUp: return Ext(Scan::CtrlPgUp);
    case K::CtrlPgDn: return Ext(Scan::CtrlPgDn);
    case K::AltA: return Ext(Scan::AltA);
    case K::AltE: return Ext(Scan::AltE);
    case K::AltX: return Ext(Scan::AltX);
    case K::MouseLeft: return KeyEvent{EventKind::MouseLeft, 0, 0, 0};
    case K::MouseRight: return KeyEvent{EventKind::MouseRight, 0, 0, 0};
    // One step per event, column before row: up is row -1, leftward is column -1.
    // Press(K::MouseDown, 3) queues three steps of 1.
    case K::MouseUp: return KeyEvent{EventKind::MouseMove, 0, 0, -1};
    case K::MouseDown: return KeyEvent{EventKind::MouseMove, 0, 0, 1};
    case K::MouseLeftward: return KeyEvent{EventKind::MouseMove, 0, -1, 0};
    case K::MouseRightward: return KeyEvent{EventKind::MouseMove, 0, 1, 0};
    }
    return Ch(0);
}
}  // namespace

struct Scenario::Worker {
    std::thread Thread;
    int Code = -1;
};

std::string Cp(std::string_view utf8) { return Utf8ToCp437(utf8); }

Scenario::Scenario() {
    char pattern[] = "/tmp/finoza-test-XXXXXX";
    char* dir = mkdtemp(pattern);
    if (dir == nullptr) std::abort();
    TempDir = dir;
    OldDir = fs::current_path().string();
    fs::current_path(TempDir);
    // Every case starts from a fresh program, also when several run in one process.
    InstallBackend(&Platform);
    ResetBackgroundPrint();
    ResetTerminationActions();
    ResetProgramState();
    SetExitHook(ThrowExit);
}

// The worker uses the platform, the directory and the exit hook, so it is joined before any of
// them goes. One still running is cancelled first, which ends in Launch's catch with code -2;
// otherwise the join could wait for keys that never come.
Scenario::~Scenario() {
    if (Thread) {
        if (!Platform.Ended()) Platform.Cancel();
        Thread->Thread.join();
        delete Thread;
    }
    ResetBackgroundPrint();                // no print thread outlives its case
    SetExitHook(nullptr);
    // The error_code forms do not throw on a file system error; an exception leaving a destructor
    // would end the process.
    std::error_code ec;
    fs::current_path(OldDir, ec);
    fs::remove_all(TempDir, ec);
}

void Scenario::Launch(std::function<void()> body) {
    ASSERT_EQ(Thread, nullptr) << "one program per scenario";
    // The member is set before the thread starts because the lambda reaches Code through it.
    Thread = new Worker;
    Thread->Thread = std::thread([this, body = std::move(body)] {
        try {
            body();
            Thread->Code = 0;
        } catch (const ProgramExit& e) {
            Thread->Code = e.Code;
        } catch (const HeadlessCancelled&) {
            Thread->Code = -2;
        }
        // The worker stores Code first and marks the end last, since ExitCode reads Code as soon
        // as Ended is true.
        Platform.MarkEnded();
    });
}

void Scenario::Start(std::vector<std::string> args) {
    Launch([args = std::move(args)] {
        StartUp(args);
        MainLoop();
        ShutDown();
        // A normal end takes the same hook as an early exit and arrives in Launch as ProgramExit
        // with code 0.
        ExitProgram(0);
    });
}

void Scenario::Run(std::function<void()> routine) { Launch(std::move(routine)); }

// One event per byte: text with umlauts must come in as cp437, where each is a single byte.
void Scenario::Type(std::string_view cp437Text) {
    for (char c : cp437Text) Platform.Push(Ch(static_cast<uint8_t>(c)));
}
void Scenario::TypeUtf8(std::string_view utf8Text) { Type(Utf8ToCp437(utf8Text)); }
void Scenario::Press(K key, int times) {
    for (int i = 0; i < times; ++i) Platform.Push(EventFor(key));
}
void Scenario::Raw(uint8_t ch) { Platform.Push(Ch(ch)); }

// Both numbers count from 1, and item 0 stops at the heading. Pick(3, 2) queues Esc, Home, Right
// twice, Enter, Home, Down once, Enter; for heading 1 Press gets a count of 0 and queues nothing.
void Scenario::Pick(int heading, int item) {
    Press(K::Esc);                         // closes an open submenu; nothing in the bar
    Press(K::Home);
    Press(K::Right, heading - 1);
    Press(K::Enter);                       // picks a heading without items, else opens it
    if (item > 0) {
        Press(K::Home);
        Press(K::Down, item - 1);
        Press(K::Enter);
    }
}

void Scenario::WaitIdle() {
    if (!Platform.WaitIdle(5000)) ADD_FAILURE() << "program did not become idle\n" << Dump();
}

bool Scenario::Ended() { return Platform.Ended(); }
int Scenario::ExitCode() const { return Thread && Platform.Ended() ? Thread->Code : -1; }
void Scenario::AdvanceSeconds(int seconds) { Platform.AdvanceSeconds(seconds); }
void Scenario::SetDate(int year, int month, int day, int hour, int minute, int second) {
    Platform.SetNow(DateTime{year, month, day, 0, hour, minute, second});
}
void Scenario::SetMonochrome(bool mono) { Platform.SetMonochrome(mono); }

std::string Scenario::Row(int row) const { return Text(1, row, 80); }
std::string Scenario::RowUtf8(int row) const { return Cp437ToUtf8(Row(row)); }

// Stops at the right edge, so the result can be shorter than asked: from column 75, a length of 10
// gives six bytes.
std::string Scenario::Text(int col, int row, int length) const {
    std::string out;
    for (int c = col; c < col + length && c <= ScreenCols; ++c)
        out += static_cast<char>(CellAt(c, row).Char);
    return out;
}

std::vector<std::string> Scenario::Rows(int first, int last) const {
    std::vector<std::string> rows;
    for (int r = first; r <= last; ++r) rows.push_back(Row(r));
    return rows;
}

testing::AssertionResult Scenario::ShowsRows(int firstRow, const std::vector<std::string>& expected,
                                             int col) const {
    std::string diff;
    for (size_t i = 0; i < expected.size(); ++i) {
        int row = firstRow + static_cast<int>(i);
        if (row > ScreenRows) {
            diff += "row " + std::to_string(row) + " is below the screen\n";
            continue;
        }
        std::string shown = Text(col, row, static_cast<int>(expected[i].size()));
        if (shown == expected[i]) continue;
        // The indent puts both bars in one column: for row 7, "row 7: expected |" and ten blanks
        // plus "shown |" are 17 characters each.
        diff += "row " + std::to_string(row) + ": expected |" + Cp437ToUtf8(expected[i]) + "|\n" +
                std::string(9 + std::to_string(row).size(), ' ') + "shown |" +
                Cp437ToUtf8(shown) + "|\n";
    }
    if (diff.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << diff << Dump();
}

uint8_t Scenario::Char(int col, int row) const { return CellAt(col, row).Char; }
uint8_t Scenario::Attr(int col, int row) const { return CellAt(col, row).Attr; }

bool Scenario::AnyRowContains(std::string_view cp437Text) const { return FindRow(cp437Text) != 0; }

// Looks within single rows, so a text wrapped over two is not found. Rows count from 1, which
// leaves 0 free for no match.
int Scenario::FindRow(std::string_view cp437Text) const {
    for (int r = 1; r <= ScreenRows; ++r)
        if (Row(r).find(cp437Text) != std::string::npos) return r;
    return 0;
}

std::string Scenario::Dump() const {
    std::string out;
    char num[8];
    for (int r = 1; r <= ScreenRows; ++r) {
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num + RowUtf8(r) + "|\n";
    }
    return out;
}

// Without the :: each of these three would call itself.
int Scenario::CursorCol() const { return ::CursorCol(); }
int Scenario::CursorRow() const { return ::CursorRow(); }
bool Scenario::CursorVisible() const { return ::CursorVisible(); }
std::vector<int> Scenario::Tones() const { return Platform.Tones(); }
std::vector<int> Scenario::Pauses() const { return Platform.Pauses(); }
int Scenario::Bells() const { return Platform.Bells(); }

std::string Scenario::Dir() const { return TempDir; }
std::string Scenario::Path(const std::string& name) const { return TempDir + "/" + name; }

void Scenario::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as empty; FileExists tells the two apart.
std::vector<uint8_t> Scenario::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Scenario::FileExists(const std::string& name) const { return fs::exists(Path(name)); }
std::string Scenario::LastFatal() const { return LastFatalReport(); }
