// Runs the program (or any routine) on a worker thread against the headless platform, with a
// scripted keyboard, a fixed clock and a fresh temporary working directory.
#pragma once
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>
#include "platform/headless.h"
#include "platform/sound.h"

enum class K {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    Esc, Enter, Tab, Backspace,
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
    CtrlLeft, CtrlRight, CtrlHome, CtrlEnd, CtrlPgUp, CtrlPgDn,
    AltA, AltE, AltX,
    MouseLeft, MouseRight, MouseUp, MouseDown, MouseLeftward, MouseRightward,
};

class Scenario {
public:
    Scenario();                            // fresh temp directory as cwd, headless backend
    ~Scenario();                           // ends the worker, removes the directory

    // Starts StartUp(args) + MainLoop() + ShutDown() on the worker.
    void Start(std::vector<std::string> args = {});
    // Starts any routine on the worker instead (toolkit or screen tests).
    void Run(std::function<void()> routine);

    void Type(std::string_view cp437Text);  // characters as typed
    void TypeUtf8(std::string_view utf8Text);
    void Press(K key, int times = 1);
    void Raw(uint8_t ch);                   // one raw character (Ctrl codes too)
    void Pick(int heading, int item);       // walks the main menu from the bar's first heading
    void WaitIdle();                        // until the program waits on an empty queue (30 s)
    bool Ended();                           // the routine has returned or the program exited
    int ExitCode() const;                   // -1 while running
    void AdvanceSeconds(int seconds);
    void SetDate(int year, int month, int day, int hour = 10, int minute = 0, int second = 0);
    void SetMonochrome(bool mono);

    std::string Row(int row) const;          // 1-based, 80 cp437 bytes as in screen memory
    std::string RowUtf8(int row) const;      // the same, decoded
    std::string Text(int col, int row, int length) const;   // cp437 bytes
    std::vector<std::string> Rows(int first, int last) const;  // as Row gives them
    // The rows from firstRow on hold the expected texts from column col (each as long as its
    // text); a mismatch names every differing row and shows the screen.
    testing::AssertionResult ShowsRows(int firstRow, const std::vector<std::string>& expected,
                                       int col = 1) const;
    uint8_t Char(int col, int row) const;
    uint8_t Attr(int col, int row) const;
    bool AnyRowContains(std::string_view cp437Text) const;
    int FindRow(std::string_view cp437Text) const;           // first row holding it, or 0
    std::string Dump() const;                // all 25 rows, numbered, UTF-8
    int CursorCol() const;
    int CursorRow() const;
    bool CursorVisible() const;
    std::vector<int> Tones() const;
    std::vector<int> Pauses() const;
    int Bells() const;

    std::string Dir() const;                 // the working directory
    std::string Path(const std::string& name) const;
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> ReadFile(const std::string& name) const;
    bool FileExists(const std::string& name) const;
    std::string LastFatal() const;           // the run-time error report, if any

    HeadlessBackend& Backend() { return Platform; }

private:
    void Launch(std::function<void()> body);
    HeadlessBackend Platform;
    std::string TempDir, OldDir;
    struct Worker;
    Worker* Thread = nullptr;
};

// A cp437 string from UTF-8 source text, for comparisons ("Löschen" → "L\x94schen").
std::string Cp(std::string_view utf8);
