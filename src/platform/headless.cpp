/*
 * Lets a test drive the program from another thread, without screen, speaker or real time. Both
 * sides meet under Mutex: the program blocks in WaitEvent on Changed, the test pushes keys or
 * moves the clock, and WaitIdle tells the test when the program has used up its input. The clock
 * moves only when the test moves it, so timeouts in WaitEvent do not depend on the machine's
 * speed. A test calls WaitIdle before it looks at results, as the program may still be working on
 * the last key.
 */
#include "platform/headless.h"
#include <poll.h>
#include <cerrno>
#include <chrono>
#include <ctime>
#include "platform/runtime.h"

namespace {
// Counts in UTC through timegm, so no daylight saving shifts the result, and lets the library
// carry overflowing fields and work out the weekday; the one in base is ignored. 31 December 1995
// 23:59:30 plus 45 seconds gives 1 January 1996 00:00:15, weekday 1.
DateTime Normalised(const DateTime& base, long long addSeconds) {
    struct tm tm {};
    tm.tm_year = base.Year - 1900;
    tm.tm_mon = base.Month - 1;
    tm.tm_mday = base.Day;
    tm.tm_hour = base.Hour;
    tm.tm_min = base.Minute;
    tm.tm_sec = base.Second;
    time_t t = timegm(&tm) + static_cast<time_t>(addSeconds);
    gmtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                    tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}
std::mutex NewestMutex;
HeadlessBackend* Newest = nullptr;

// NewestMutex stays held during the call, so the backend cannot be destroyed under it. The lock
// order is NewestMutex first, then the backend's Mutex.
void NoteStalled(bool stalled) {
    std::lock_guard lock(NewestMutex);
    if (Newest) Newest->SetStalled(stalled);
}
}  // namespace

HeadlessBackend::HeadlessBackend() {
    std::lock_guard lock(NewestMutex);
    Newest = this;
    SetForegroundStalledHook(NoteStalled);
}

HeadlessBackend::~HeadlessBackend() {
    std::lock_guard lock(NewestMutex);
    // An older backend that goes away after a newer one was made leaves the newer one's hook in
    // place.
    if (Newest == this) {
        Newest = nullptr;
        SetForegroundStalledHook(nullptr);
    }
}

void HeadlessBackend::SetStalled(bool stalled) {
    std::lock_guard lock(Mutex);
    Stalled = stalled;
    Changed.notify_all();
}

void HeadlessBackend::Present(const Cell*, int, int, bool) {
    std::lock_guard lock(Mutex);
    ++PresentCount;
}

bool HeadlessBackend::WaitEvent(KeyEvent& event, int timeoutMs) {
    std::unique_lock lock(Mutex);
    if (Cancelled) throw HeadlessCancelled{};
    // The deadline is in whole clock seconds, rounded up: 1500 ms at ClockSeconds 10 gives 12. A
    // timeout of 0 is due at once.
    long long deadline = timeoutMs < 0 ? -1 : ClockSeconds + (timeoutMs + 999) / 1000;
    if (Queue.empty()) {
        Waiting = true;
        WaitDeadline = deadline;
        ++WaitGeneration;
        Changed.notify_all();
        Changed.wait(lock, [&] {
            return Cancelled || !Queue.empty() || (deadline >= 0 && ClockSeconds >= deadline);
        });
        Waiting = false;
        if (Cancelled) throw HeadlessCancelled{};
    }
    // Still empty after the wait means the deadline was reached; a key queued by then wins over
    // the timeout.
    if (Queue.empty()) return false;
    event = Queue.front();
    Queue.pop_front();
    return true;
}

bool HeadlessBackend::EventPending() {
    std::lock_guard lock(Mutex);
    return !Queue.empty();
}

DateTime HeadlessBackend::Now() {
    std::lock_guard lock(Mutex);
    return Normalised(Clock, ClockSeconds);
}

void HeadlessBackend::Pause(int pauseMs) {
    std::lock_guard lock(Mutex);
    PauseLog.push_back(pauseMs);
}

void HeadlessBackend::Sound(int hz) {
    std::lock_guard lock(Mutex);
    ToneLog.push_back(hz);
}

void HeadlessBackend::NoSound() {}

void HeadlessBackend::Bell() {
    std::lock_guard lock(Mutex);
    ++BellCount;
}

bool HeadlessBackend::Monochrome() {
    std::lock_guard lock(Mutex);
    return Mono;
}

// No terminal to hand over: the child runs beside the test, and what it would have found on
// the screen is kept.
bool HeadlessBackend::Suspend() {
    std::lock_guard lock(Mutex);
    ++SuspendCount;
    HandedOver.assign(ScreenCells(), ScreenCells() + ScreenCellCount);
    // False keeps RunProgram from handing over the terminal, so the child gets no foreground
    // process group of its own.
    return false;
}
void HeadlessBackend::Resume() {
    std::lock_guard lock(Mutex);
    ++ResumeCount;
}

// Holds no lock while it blocks, and leaves the bytes in fd for the caller to drain.
void HeadlessBackend::WaitChild(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    while (poll(&pfd, 1, -1) < 0 && errno == EINTR) {
    }
}
void HeadlessBackend::Shutdown() {}

void HeadlessBackend::Push(const KeyEvent& event) {
    std::lock_guard lock(Mutex);
    Queue.push_back(event);
    Waiting = false;
    Changed.notify_all();
}

void HeadlessBackend::SetNow(const DateTime& now) {
    std::lock_guard lock(Mutex);
    Clock = Normalised(now, 0);
    ClockSeconds = 0;
}

// Ending the wait here, not when the waiting thread wakes, keeps a WaitIdle that follows at once
// from taking the old wait for a new one: the queue is still empty then.
void HeadlessBackend::AdvanceSeconds(int seconds) {
    std::lock_guard lock(Mutex);
    ClockSeconds += seconds;
    // Only a timed wait whose deadline has passed wakes up; a key wait stays idle.
    if (Waiting && WaitDeadline >= 0 && ClockSeconds >= WaitDeadline) Waiting = false;
    Changed.notify_all();
}

void HeadlessBackend::SetMonochrome(bool mono) {
    std::lock_guard lock(Mutex);
    Mono = mono;
}

bool HeadlessBackend::WaitIdle(int timeoutMs) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return HasEnded || ((Waiting || Stalled) && Queue.empty()); });
}

void HeadlessBackend::MarkEnded() {
    std::lock_guard lock(Mutex);
    HasEnded = true;
    Changed.notify_all();
}

void HeadlessBackend::Cancel() {
    std::lock_guard lock(Mutex);
    Cancelled = true;
    Changed.notify_all();
}

bool HeadlessBackend::Ended() const {
    std::lock_guard lock(Mutex);
    return HasEnded;
}

std::vector<int> HeadlessBackend::Tones() const {
    std::lock_guard lock(Mutex);
    return ToneLog;
}
std::vector<int> HeadlessBackend::Pauses() const {
    std::lock_guard lock(Mutex);
    return PauseLog;
}
int HeadlessBackend::Bells() const {
    std::lock_guard lock(Mutex);
    return BellCount;
}
int HeadlessBackend::Presents() const {
    std::lock_guard lock(Mutex);
    return PresentCount;
}
int HeadlessBackend::Suspends() const {
    std::lock_guard lock(Mutex);
    return SuspendCount;
}
int HeadlessBackend::Resumes() const {
    std::lock_guard lock(Mutex);
    return ResumeCount;
}
std::vector<Cell> HeadlessBackend::HandedOverScreen() const {
    std::lock_guard lock(Mutex);
    return HandedOver;
}
