// Key events as the PC delivered them: a character (cp437 byte), an extended key (PC scan
// code) or a mouse event. The backend fills the queue; the toolkit and the console read it.
#pragma once
#include <cstdint>

enum class EventKind : uint8_t { Char, Extended, MouseLeft, MouseRight, MouseMove };

struct KeyEvent {
    EventKind Kind = EventKind::Char;
    uint8_t Code = 0;                      // Char: cp437 byte; Extended: scan code
    int8_t Dx = 0, Dy = 0;                 // MouseMove: sign of the movement (Dy < 0 = up)
};

// PC scan codes of the extended keys the program uses.
namespace Scan {
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41,
                  F8 = 0x42, F9 = 0x43, F10 = 0x44, F11 = 0x85, F12 = 0x86;
constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F,
                  Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
constexpr uint8_t CtrlLeft = 0x73, CtrlRight = 0x74, CtrlEnd = 0x75, CtrlPgDn = 0x76,
                  CtrlHome = 0x77, CtrlPgUp = 0x84, CtrlUp = 0x8D, CtrlDown = 0x91;
constexpr uint8_t ShiftTab = 0x0F;
// Alt+letter: the scan code of the letter's key.
constexpr uint8_t AltQ = 0x10, AltW = 0x11, AltE = 0x12, AltR = 0x13, AltT = 0x14, AltY = 0x15,
                  AltU = 0x16, AltI = 0x17, AltO = 0x18, AltP = 0x19, AltA = 0x1E, AltS = 0x1F,
                  AltD = 0x20, AltF = 0x21, AltG = 0x22, AltH = 0x23, AltJ = 0x24, AltK = 0x25,
                  AltL = 0x26, AltZ = 0x2C, AltX = 0x2D, AltC = 0x2E, AltV = 0x2F, AltB = 0x30,
                  AltN = 0x31, AltM = 0x32;
uint8_t AltLetter(char letter);            // 'a'..'z' or 'A'..'Z' → scan code, 0 otherwise
}  // namespace Scan

// Blocks until an event arrives or timeoutMs passes (-1: no deadline). Presents the screen
// first. Returns false on timeout.
bool WaitEvent(KeyEvent& event, int timeoutMs = -1);
bool EventPending();                       // an event is queued (does not block)
