// The one-byte codes ReadEditorKey delivers and the editor and the field editors act on: the
// WordStar control codes ^A..^Z (the cursor keys arrive as these) and the plain keys among them.
#pragma once
#include <cstdint>

namespace WordStar {
constexpr uint8_t CtrlA = 0x01, CtrlB = 0x02, CtrlC = 0x03, CtrlD = 0x04, CtrlE = 0x05,
                  CtrlF = 0x06, CtrlG = 0x07, CtrlH = 0x08, CtrlI = 0x09, CtrlJ = 0x0A,
                  CtrlK = 0x0B, CtrlL = 0x0C, CtrlM = 0x0D, CtrlN = 0x0E, CtrlO = 0x0F,
                  CtrlP = 0x10, CtrlQ = 0x11, CtrlR = 0x12, CtrlS = 0x13, CtrlT = 0x14,
                  CtrlU = 0x15, CtrlV = 0x16, CtrlW = 0x17, CtrlX = 0x18, CtrlY = 0x19,
                  CtrlZ = 0x1A;
// The same codes as the keys that type them.
constexpr uint8_t Backspace = CtrlH, Tab = CtrlI, CtrlEnter = CtrlJ, Enter = CtrlM, Esc = 0x1B;
// What an extended key without a control code delivers first; its scan code follows.
constexpr uint8_t ExtendedPrefix = 0x00;

// The letter's control code: Ctrl('K') is ^K.
constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 0x1F); }
}  // namespace WordStar
