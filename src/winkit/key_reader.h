// The toolkit's key reader: one int per key. Characters as themselves, extended keys as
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

using IdleHook = void (*)();
void SetIdleHook(IdleHook hook);           // nullptr: none
IdleHook CurrentIdleHook();                // to put it back after a stretch without it
void SetKeyClick(bool on);                 // a terminal has no speaker click: kept as a setting
bool KeyClick();
int ReadKey();
// Whether the last code from ReadKey was a typed character: codes 127-134 are also mouse codes
// and codes above 128 also extended keys, so text fields ask before taking them as characters.
bool LastKeyWasChar();
// ReadKey for list screens: mouse up and down as the arrows, the left button as Return,
// the right button as Esc.
int ReadKeyMouseAsKeys();
bool KeyPressed();
void ResetKeyReader();
