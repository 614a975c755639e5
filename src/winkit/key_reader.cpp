#include "winkit/key_reader.h"
#include <chrono>
#include "platform/keyboard.h"

namespace {
IdleHook Idle = nullptr;
bool Click = false;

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

// Blocks for the next key; the idle hook, when asked for and set, runs before each wait.
KeyPress NextKey(bool withIdle) {
    for (;;) {
        KeyEvent ev;
        bool got;
        if (EventPending()) {
            got = WaitEvent(ev, 0);
        } else if (withIdle && Idle) {
            Idle();
            got = WaitEvent(ev, MsToNextSecond());
        } else {
            got = WaitEvent(ev, -1);
        }
        if (!got) continue;
        int code = CodeOf(ev);
        if (code < 0) continue;
        return KeyPress{code, ev.Kind == EventKind::Char};
    }
}
}  // namespace

void SetIdleHook(IdleHook hook) { Idle = hook; }
IdleHook CurrentIdleHook() { return Idle; }
void SetKeyClick(bool on) { Click = on; }
bool KeyClick() { return Click; }

KeyPress ReadKey() { return NextKey(true); }
KeyPress ReadKeyWithoutIdle() { return NextKey(false); }

bool KeyPressed() { return EventPending(); }

bool PollKey(KeyPress& key) {
    KeyEvent ev;
    while (EventPending() && WaitEvent(ev, 0)) {
        int code = CodeOf(ev);
        if (code < 0) continue;
        key = KeyPress{code, ev.Kind == EventKind::Char};
        return true;
    }
    return false;
}

void ResetKeyReader() {
    Idle = nullptr;
    Click = false;
}

KeyPress ReadKeyMouseAsKeys() {
    KeyPress key = ReadKey();
    if (key.Is(Key::MouseUp)) return KeyPress{Key::Up, false};
    if (key.Is(Key::MouseDown)) return KeyPress{Key::Down, false};
    if (key.Is(Key::MouseLeft)) return KeyPress{Key::Enter, true};
    if (key.Is(Key::MouseRight)) return KeyPress{Key::Esc, true};
    return key;
}
