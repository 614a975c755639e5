// The toolkit's key reader: one KeyPress per key. Characters as themselves, extended keys as
// 128 + scan code, mouse buttons and movements as the codes below. While it waits, the idle
// hook runs about once a second (it blocks in between, never spins).
#pragma once

namespace Key {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
constexpr int F1 = 187, F2 = 188, F3 = 189, F4 = 190, F5 = 191, F6 = 192, F7 = 193, F8 = 194,
              F9 = 195, F10 = 196;
constexpr int Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207, Down = 208,
              PgDn = 209, Ins = 210, Del = 211;
constexpr int AltE = 146, AltA = 158;
constexpr int MouseLeft = 133, MouseRight = 134;
constexpr int MouseDown = 127, MouseUp = 128, MouseLeftward = 130, MouseRightward = 131;
}  // namespace Key

// Codes 127-134 are typed cp437 characters as well as mouse codes, and codes from 128 up are
// also extended keys, so a key carries whether it was typed and is asked by what it means.
struct KeyPress {
    int Code = 0;
    bool Typed = false;                    // a character, not an extended key or the mouse

    constexpr bool IsChar() const { return Typed; }
    constexpr bool IsPrintable() const { return Typed && Code >= 32 && Code != 127; }
    // The key a Key name (or a character below 127) stands for: from 127 up the extended or
    // mouse key only, never a typed character with that code.
    constexpr bool Is(int key) const { return Code == key && Typed == (key < 127); }
    constexpr bool IsMouseMove() const {
        return Is(Key::MouseUp) || Is(Key::MouseDown) || Is(Key::MouseLeftward) ||
               Is(Key::MouseRightward);
    }
    constexpr bool IsMouse() const {
        return IsMouseMove() || Is(Key::MouseLeft) || Is(Key::MouseRight);
    }
    // For a switch over Key names: a typed character from 127 up gives -1, which none has.
    constexpr int Meaning() const { return Typed && Code >= 127 ? -1 : Code; }
    // Esc or the right mouse button: the key that leaves a field or a screen without taking it.
    constexpr bool Cancels() const { return Is(Key::Esc) || Is(Key::MouseRight); }
    // The key a Key name stands for, as the reader would deliver it.
    static constexpr KeyPress Of(int key) { return KeyPress{key, key < 127}; }

    // `key == Key::Esc` asks Is(), so the comparison a caller writes is never fooled by a
    // typed character; there is deliberately no conversion to int.
    friend constexpr bool operator==(KeyPress k, int key) { return k.Is(key); }
    friend constexpr bool operator==(const KeyPress&, const KeyPress&) = default;
};

using IdleHook = void (*)();
void SetIdleHook(IdleHook hook);           // nullptr: none
IdleHook CurrentIdleHook();                // to put it back after a stretch without it
void SetKeyClick(bool on);                 // a terminal has no speaker click: kept as a setting
bool KeyClick();
KeyPress ReadKey();
// ReadKey without the idle hook: the clock stands still while the caller waits.
KeyPress ReadKeyWithoutIdle();
// ReadKey for list screens: mouse up and down as the arrows, the left button as Return,
// the right button as Esc.
KeyPress ReadKeyMouseAsKeys();
bool KeyPressed();
// A key typed meanwhile, without waiting: false when none is there.
bool PollKey(KeyPress& key);
void ResetKeyReader();
