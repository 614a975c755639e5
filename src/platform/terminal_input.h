// Terminal input in the terminal library's terms (characters, named keys, mouse reports)
// turned into the PC's key events. No terminal needed, so the mapping is tested on its own.
#pragma once
#include <cstdint>
#include <span>
#include <vector>
#include "platform/keyboard.h"

enum class TermKey : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    CtrlLeft,
    CtrlRight,
    CtrlUp,
    CtrlDown,
    CtrlHome,
    CtrlEnd,
    CtrlPgUp,
    CtrlPgDn,
    ShiftTab,
    Backspace,
    Enter,
};

enum class MouseAction : uint8_t { LeftPress, RightPress, WheelUp, WheelDown, Motion, Other };

struct TermInput {
    enum class Kind : uint8_t { Char, Key, Mouse } Type = Kind::Char;
    char32_t Char = 0;          // Kind::Char: a Unicode character
    TermKey Key = TermKey::Up;  // Kind::Key
    MouseAction Mouse = MouseAction::Other;
    int MouseCol = 0, MouseRow = 0;  // Kind::Mouse: the pointer's cell, 0-based

    static TermInput Character(char32_t ch) { return {Kind::Char, ch, {}, {}, 0, 0}; }
    static TermInput Named(TermKey key) { return {Kind::Key, 0, key, {}, 0, 0}; }
    static TermInput Pointer(MouseAction action, int col, int row) {
        return {Kind::Mouse, 0, {}, action, col, row};
    }
};

uint8_t ScanCodeFor(TermKey key);

// Decodes what arrived in one go (all input readable without waiting). ESC directly followed
// by a letter is Alt+letter; an ESC with nothing behind it is the Esc key; a whole CSI or SS3
// sequence the terminal library did not turn into a key is dropped. The mouse position
// is remembered across bursts, so a movement reports the direction since the last report.
class InputDecoder {
public:
    // Appends the events; returns how many characters cp437 lacks were dropped.
    int Decode(std::span<const TermInput> burst, std::vector<KeyEvent>& events);
    void Reset();

private:
    void DecodeMouse(const TermInput& in, std::vector<KeyEvent>& events);
    int LastCol = -1, LastRow = -1;
};
