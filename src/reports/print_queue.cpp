#include "reports/print_queue.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

bool QueueEmpty(const PrintQueue& q) { return q.QueueHead == q.QueueTail; }
bool QueueFull(const PrintQueue& q) { return (q.QueueHead + 1) % PrintQueueSize == q.QueueTail; }
int QueueCount(const PrintQueue& q) { return (q.QueueHead - q.QueueTail + PrintQueueSize) % PrintQueueSize; }

void QueuePut(PrintQueue& q, uint8_t c) {
    q.Bytes[q.QueueHead] = c;
    q.QueueHead = static_cast<uint16_t>((q.QueueHead + 1) % PrintQueueSize);
}

uint8_t QueueTake(PrintQueue& q) {
    uint8_t c = q.Bytes[q.QueueTail];
    q.QueueTail = static_cast<uint16_t>((q.QueueTail + 1) % PrintQueueSize);
    return c;
}

namespace {
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// How long a waiting foreground looks for a key or a signal between two looks at the ring.
constexpr auto LookInterval = 200ms;
constexpr int ChunkBytes = 512;

// Everything both threads touch, under one lock. Allocated once and never freed: the print
// thread may still sit in a write when the program exits.
struct Shared {
    std::mutex Mutex;
    std::condition_variable Work;          // the print thread: characters, or a print ended
    std::condition_variable Progress;      // the foreground: room, an open, a failure, empty
    PrintQueue Ring;
    std::string Target;
    bool ThreadStarted = false;
    std::thread Thread;                    // joined only when tests reset the print
    bool Stop = false;                     // the thread is to end (tests only)
    bool Stopped = false;                  // ... and it has
    bool JobOpen = false;                  // the writer is inside a print
    bool PrinterOpen = false;              // the print thread holds the target open
    bool OpenTried = false;                // ... or has tried since the print began
    bool Discard = false;                  // the user gave up what is left ...
    uint16_t DiscardTo = 0;                // ... up to here; a later print stays
    bool CutOff = false;                   // the print in the ring was given up after a failure
    bool Failed = false;                   // the failure is not yet reported
    PrinterStatus Failure;
    long long Printed = 0;                 // characters the printer has taken
};
Shared& S() {
    static auto* shared = new Shared;
    return *shared;
}

long long PrintedChars() {
    std::lock_guard lock(S().Mutex);
    return S().Printed;
}

// The user gives up what waits in the ring; called with the lock held. The print thread drops
// it when it next looks, which may be only after a write that hangs has returned.
void GiveUpQueued() {
    S().Discard = true;
    S().DiscardTo = S().Ring.QueueHead;
    S().Work.notify_one();
}

// A failure to tell the user; called with the lock held.
void Tell(const PrinterStatus& status) {
    S().Failed = true;
    S().Failure = status;
    S().Progress.notify_all();
    NoteForegroundStalled(false);
}

// The print thread gives up the rest of the print; called with the lock held.
void Fail(const PrinterStatus& status) {
    Tell(status);
    S().CutOff = true;
    S().Ring.QueueTail = S().Ring.QueueHead;
}

// The print thread: touches the ring (under the lock) and the printer, nothing else.
void PrintTask() {
    BlockSignalsInThisThread();
    PrinterHandle printer;
    uint8_t chunk[ChunkBytes];
    std::unique_lock lock(S().Mutex);
    for (;;) {
        S().Work.wait(lock, [&] { return S().Stop || !QueueEmpty(S().Ring) || (printer.Open() && !S().JobOpen); });
        if (S().Stop) break;
        if (S().Discard) {
            S().Ring.QueueTail = S().DiscardTo;
            S().Discard = false;
            continue;
        }
        if (QueueEmpty(S().Ring)) {        // the print has ended and everything is out
            lock.unlock();
            PrinterStatus st = ClosePrinter(printer);
            lock.lock();
            S().PrinterOpen = false;
            // That print was handed over whole; what the ring holds now belongs to the next.
            if (!st) Tell(st);
            S().Progress.notify_all();
            continue;
        }
        if (!printer.Open()) {
            std::string target = S().Target;
            lock.unlock();
            PrinterStatus st = OpenPrinter(target, printer);
            lock.lock();
            S().OpenTried = true;
            S().PrinterOpen = printer.Open();
            if (!st) Fail(st);
            S().Progress.notify_all();
            continue;
        }
        int tail = S().Ring.QueueTail, head = S().Ring.QueueHead;
        int n = std::min(head > tail ? head - tail : PrintQueueSize - tail, ChunkBytes);
        std::memcpy(chunk, S().Ring.Bytes + tail, static_cast<size_t>(n));
        lock.unlock();
        size_t written = 0;
        PrinterStatus st = WritePrinter(printer, chunk, static_cast<size_t>(n), written);
        if (!st) ClosePrinter(printer);
        lock.lock();
        if (!st) {
            S().PrinterOpen = false;
            Fail(st);
            continue;
        }
        // A character counts as printed only once the printer has taken it.
        S().Ring.QueueTail = static_cast<uint16_t>((tail + static_cast<int>(written)) % PrintQueueSize);
        S().Printed += static_cast<long long>(written);
        S().Progress.notify_all();
        NoteForegroundStalled(false);
    }
    lock.unlock();
    if (printer.Open()) ClosePrinter(printer);   // a command is reaped, not left behind
    lock.lock();
    S().Stopped = true;
    S().Progress.notify_all();
}

// The foreground waits for `done`, looking for keys and signals now and then. After a look
// without the printer taking anything it counts as stalled. Returns when done, or when
// `keepWaiting` says no.
template <typename Done, typename Keep>
void WaitForPrinter(std::unique_lock<std::mutex>& lock, Done done, Keep keepWaiting) {
    bool stalled = false;
    while (!done()) {
        long long printed = S().Printed;
        if (S().Progress.wait_for(lock, LookInterval, done)) break;
        bool still = S().Printed == printed;
        lock.unlock();
        bool keep = keepWaiting();         // may end the program on SIGTERM or SIGHUP
        lock.lock();
        if (still && keep) {               // after keepWaiting: what it shows is on the screen
            NoteForegroundStalled(true);
            stalled = true;
        }
        if (!keep) break;
    }
    if (stalled) NoteForegroundStalled(false);
}

// ---- the end of the program ----------------------------------------------------------------

constexpr int BoxX1 = 17, BoxY1 = 11, BoxX2 = 64, BoxY2 = 14;
constexpr uint8_t BoxAttr = MakeAttr(15, 4);

void DrawEndBox(const std::string& line1, const std::string& line2) {
    DrawFrame(BoxX1, BoxY1, BoxX2, BoxY2, 2, BoxAttr);
    ClearRect(BoxX1 + 1, BoxY1 + 1, BoxX2 - 1, BoxY2 - 1, BoxAttr);
    WriteCentered(BoxY1 + 1, BoxX1 + 1, BoxX2 - 1, 15, 4, line1);
    WriteCentered(BoxY1 + 2, BoxX1 + 1, BoxX2 - 1, 14, 4, line2);
    PresentScreen();
}

// Reads the keys typed meanwhile; true when one of them was Esc or the right button.
bool EscTyped() {
    bool esc = false;
    for (KeyPress key; PollKey(key);) esc = esc || key.Cancels();
    return esc;
}

// The ring is full. A printer that takes nothing for a look gets the box of the program end
// until it takes characters again; Esc there gives up the rest of the print, so a target
// that never reads cannot hold the program for good.
void WaitForRoom(std::unique_lock<std::mutex>& lock) {
    long long printed = S().Printed;
    SavedRect under;
    bool boxShown = false, gaveUp = false;
    int shown = -1;
    WaitForPrinter(lock, [] { return !QueueFull(S().Ring) || S().CutOff; }, [&] {
        long long now = PrintedChars();
        if (now != printed) {
            printed = now;
            EventPending();
            return true;
        }
        if (!boxShown) under = SaveRect(BoxX1, BoxY1, BoxX2, BoxY2);
        boxShown = true;
        int left = QueuedPrintChars();
        if (left != shown) {
            shown = left;
            DrawEndBox("Der Drucker arbeitet noch: " + std::to_string(left) + " Zeichen",
                       "ESC = den Rest nicht mehr drucken");
        }
        if (EventPending()) NoteForegroundStalled(false);   // busy with the keys until the next look
        gaveUp = EscTyped();
        return !gaveUp;
    });
    if (gaveUp) {
        GiveUpQueued();
        S().CutOff = true;
    }
    if (boxShown) {
        lock.unlock();
        RestoreRect(under);
        PresentScreen();
        lock.lock();
    }
}

std::string Cut(std::string text, size_t room) {
    if (text.size() > room) text.resize(room);
    return text;
}

void RemoveBackgroundPrint() {
    // After Quit the user decides how long to wait; after a signal a few seconds must do.
    DrainPrintQueue(TerminationExitCode() == 0 ? -1 : 5000);
}
}  // namespace

void InstallBackgroundPrint() {
    {
        std::lock_guard lock(S().Mutex);
        S().Target = PrinterTargetName();
        S().Failed = false;
        S().CutOff = false;
        S().Discard = false;
        if (!S().ThreadStarted) S().Ring = PrintQueue{};
    }
    RemoveTerminationAction(RemoveBackgroundPrint);
    AddTerminationAction(RemoveBackgroundPrint);
}

void ResetBackgroundPrint() {
    std::unique_lock lock(S().Mutex);
    if (S().Thread.joinable()) {
        S().Stop = true;
        S().Work.notify_all();
        lock.unlock();
        ResetPrinterStandIn();             // a write the stalled stand-in holds returns
        lock.lock();
        // A real target that never takes its print (a FIFO without a reader) would hold the
        // thread for good: better a clear end of the test run than a hang.
        if (!S().Progress.wait_for(lock, 30s, [] { return S().Stopped; })) {
            std::fprintf(stderr, "the print thread did not end within 30 s: it still waits on the printer %s\n",
                         S().Target.c_str());
            std::abort();
        }
        lock.unlock();
        S().Thread.join();
        lock.lock();
    }
    S().Ring = PrintQueue{};
    S().ThreadStarted = S().Stop = S().Stopped = false;
    S().JobOpen = S().PrinterOpen = S().OpenTried = false;
    S().Discard = S().CutOff = S().Failed = false;
    S().DiscardTo = 0;
    S().Failure = PrinterStatus{};
    S().Printed = 0;
    lock.unlock();
    ResetPrinterStandIn();                 // and what that write still recorded is gone
}

bool PrinterInstalled() {
    std::lock_guard lock(S().Mutex);
    return !S().Target.empty();
}

std::string PrinterTarget() {
    std::lock_guard lock(S().Mutex);
    return S().Target;
}

void BeginPrintJob() {
    std::lock_guard lock(S().Mutex);
    S().JobOpen = true;
    S().CutOff = false;
    S().OpenTried = S().PrinterOpen;
    if (!S().ThreadStarted) {
        try {
            S().Thread = std::thread(PrintTask);
            S().ThreadStarted = true;
        } catch (const std::system_error& e) {
            // Told like a printer that fails; the next print tries again.
            PrinterStatus none;
            none.Errno = e.code().value();
            Fail(none);
        }
    }
}

void QueuePrinterText(std::string_view text) {
    std::unique_lock lock(S().Mutex);
    for (char c : text) {
        if (QueueFull(S().Ring)) WaitForRoom(lock);
        if (S().CutOff) return;            // the rest of this print is lost
        bool wasEmpty = QueueEmpty(S().Ring);
        QueuePut(S().Ring, static_cast<uint8_t>(c));
        if (wasEmpty) S().Work.notify_one();
    }
}

void EndPrintJob() {
    std::lock_guard lock(S().Mutex);
    S().JobOpen = false;
    S().Work.notify_one();
}

void AwaitPrinterOpen(int maxMs) {
    std::unique_lock lock(S().Mutex);
    S().Progress.wait_for(lock, std::chrono::milliseconds(maxMs), [] {
        return S().OpenTried || S().Failed || QueueEmpty(S().Ring);
    });
}

int QueuedPrintChars() {
    std::lock_guard lock(S().Mutex);
    return QueueCount(S().Ring);
}

bool TakePrinterFailure(std::string& line1, std::string& line2) {
    std::lock_guard lock(S().Mutex);
    if (!S().Failed) return false;
    S().Failed = false;
    std::string target = S().Target.empty() ? std::string() : Utf8ToCp437(S().Target);
    // As wide as the box at the end of the program, the narrower of the two that show it.
    constexpr size_t Room = BoxX2 - BoxX1 - 1;
    line1 = Cut("Drucker " + target + ":", Room);
    std::string why = PrinterStatusText(S().Failure);
    std::string tail = " - Druck abgebrochen";
    if (why.size() + tail.size() > Room) tail = " - abgebrochen";   // the reason keeps all its words
    line2 = Cut(why + tail, Room);
    return true;
}

bool DrainPrintQueue(int maxMs) {
    std::unique_lock lock(S().Mutex);
    S().JobOpen = false;                   // a print cut short by an error ends here too
    S().Work.notify_one();
    if (QueueEmpty(S().Ring) && !S().PrinterOpen && !S().Failed) return true;
    SavedRect under = SaveRect(BoxX1, BoxY1, BoxX2, BoxY2);
    bool complete = true;
    if (!QueueEmpty(S().Ring) || S().PrinterOpen) {
        SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(maxMs);
        bool gaveUp = false;
        int shown = -1;
        // Redrawn only when the count changes: a stalled wait leaves the screen alone.
        auto show = [&shown] {
            int left = QueuedPrintChars();
            if (left == shown) return;
            shown = left;
            DrawEndBox("Der Drucker arbeitet noch: " + std::to_string(left) + " Zeichen",
                       "ESC = den Rest nicht mehr drucken");
        };
        lock.unlock();
        show();
        lock.lock();
        // Drained means handed over and the printer closed: a command has had its end of input.
        WaitForPrinter(lock, [] { return (QueueEmpty(S().Ring) && !S().PrinterOpen) || S().CutOff; }, [&] {
            if (EscTyped() || (maxMs >= 0 && SteadyClock::now() >= deadline)) {
                gaveUp = true;
                return false;
            }
            show();
            return true;
        });
        if (gaveUp) {
            GiveUpQueued();
            complete = false;
        }
    }
    // A failure nobody has seen yet is shown before the program ends, unless a signal ends it.
    if (S().Failed && TerminationExitCode() <= 0) {
        lock.unlock();
        std::string line1, line2;
        if (TakePrinterFailure(line1, line2)) {
            DrawEndBox(line1, line2);
            Bell();
            KeyEvent ev;
            do WaitEvent(ev, -1);
            while (ev.Kind == EventKind::MouseMove);
        }
        complete = false;
        lock.lock();
    }
    lock.unlock();
    RestoreRect(under);
    return complete;
}
