// The headless platform for tests: a scripted key queue, a clock the test sets, and tones and
// pauses recorded instead of played. A wait on an empty queue reports "idle" and blocks until
// the test pushes an event or advances the clock past the wait's deadline.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>
#include "platform/backend.h"

// Thrown out of a wait once the test has cancelled the program (the test is over).
struct HeadlessCancelled {};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();                     // the newest one counts a stalled foreground
    ~HeadlessBackend() override;
    void Present(const Cell* cells, int cursorCol, int cursorRow, bool cursorVisible) override;
    bool WaitEvent(KeyEvent& event, int timeoutMs) override;
    bool EventPending() override;
    DateTime Now() override;
    void Pause(int pauseMs) override;
    void Sound(int hz) override;
    void NoSound() override;
    void Bell() override;
    bool Monochrome() override;
    bool Suspend() override;
    void Resume() override;
    void WaitChild(int fd) override;
    void Shutdown() override;

    // Test side; all thread-safe.
    void Push(const KeyEvent& event);
    void SetNow(const DateTime& now);
    void AdvanceSeconds(int seconds);      // wakes timed waits whose deadline has passed
    void SetMonochrome(bool mono);
    // The foreground waits on a stalled printer (NoteForegroundStalled); idle like a key wait.
    void SetStalled(bool stalled);
    // Blocks until the program waits on an empty queue or has ended (MarkEnded); false after
    // timeoutMs without that.
    bool WaitIdle(int timeoutMs);
    void MarkEnded();
    void Cancel();                         // every wait from now on throws HeadlessCancelled
    bool Ended() const;
    std::vector<int> Tones() const;        // frequencies of Sound calls, in order
    std::vector<int> Pauses() const;       // Delay lengths in ms, in order
    int Bells() const;
    int Presents() const;
    int Suspends() const;
    int Resumes() const;
    std::vector<Cell> HandedOverScreen() const;   // screen memory at the last Suspend

private:
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<KeyEvent> Queue;
    DateTime Clock{1995, 4, 15, 6, 10, 0, 0};
    long long ClockSeconds = 0;            // advanced by AdvanceSeconds
    bool Mono = false;
    bool Waiting = false;                  // the program blocks on an empty queue
    bool Stalled = false;                  // ... or on a printer that takes nothing
    bool HasEnded = false;
    bool Cancelled = false;
    long long WaitGeneration = 0;
    long long WaitDeadline = -1;           // of the wait in progress, -1: none
    std::vector<int> ToneLog, PauseLog;
    int BellCount = 0, PresentCount = 0, SuspendCount = 0, ResumeCount = 0;
    std::vector<Cell> HandedOver;
};
