#include "winkit/key_reader.h"
#include <chrono>
#include "platform/keyboard.h"

namespace {
IdleHook Idle = nullptr;
bool Click = false;
bool LastWasChar = false;

// The idle hook draws a clock: wake just after the next full second rather than a second
// after whenever the wait began.
int MsToNextSecond() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
    int wait = 1000 - static_cast<int>(ms) + 5;
    return wait > 1000 ? 1000 : wait;
}

// -1 for an event that is no key (a mouse movement without direction).
int CodeOf(const KeyEvent& ev) {
    switch (ev.Kind) {
    case EventKind::Char: return ev.Code;
    case EventKind::Extended: return 128 + ev.Code;
    case EventKind::MouseLeft: return Key::MouseLeft;
    case EventKind::MouseRight: return Key::MouseRight;
    case EventKind::MouseMove:
        if (ev.Dy < 0) return Key::MouseUp;
        if (ev.Dy > 0) return Key::MouseDown;
        if (ev.Dx < 0) return Key::MouseLeftward;
        if (ev.Dx > 0) return Key::MouseRightward;
        return -1;
    }
    return -1;
}
}  // namespace

void SetIdleHook(IdleHook hook) { Idle = hook; }
IdleHook CurrentIdleHook() { return Idle; }
void SetKeyClick(bool on) { Click = on; }
bool KeyClick() { return Click; }

int ReadKey() {
    for (;;) {
        KeyEvent ev;
        bool got;
        if (EventPending()) {
            got = WaitEvent(ev, 0);
        } else {
            if (Idle) Idle();
            got = WaitEvent(ev, MsToNextSecond());
        }
        if (!got) continue;
        int code = CodeOf(ev);
        if (code < 0) continue;
        LastWasChar = ev.Kind == EventKind::Char;
        return code;
    }
}

bool LastKeyWasChar() { return LastWasChar; }

bool KeyPressed() { return EventPending(); }

void ResetKeyReader() {
    Idle = nullptr;
    Click = false;
    LastWasChar = false;
}

int ReadKeyMouseAsKeys() {
    int key = ReadKey();
    if (LastKeyWasChar()) return key;
    switch (key) {
    case Key::MouseUp: return Key::Up;
    case Key::MouseDown: return Key::Down;
    case Key::MouseLeft: return Key::Enter;
    case Key::MouseRight: return Key::Esc;
    default: return key;
    }
}
