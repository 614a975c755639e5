// The run time's console: an output region of the screen with a cursor relative to it and a
// text attribute; writes wrap and scroll inside the region. Also the direct key read, which
// gives an extended key as 0 followed by its scan code and ignores the mouse.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct ConsoleRegion {
    int X1 = 1, Y1 = 1, X2 = 80, Y2 = 25;  // screen corners, 1-based, inclusive
};

void ResetConsole();                       // whole screen, attribute 07h, cursor (1,1)
void SetConsoleRegion(int x1, int y1, int x2, int y2);   // cursor to the region's (1,1)
ConsoleRegion GetConsoleRegion();
void GotoXY(int x, int y);                 // relative; ignored when outside the region
int WhereX();                              // relative cursor column
int WhereY();
void ClrScr();                             // clears with TextAttr, cursor to (1,1)
void ClrEol();
uint8_t GetTextAttr();
void SetTextAttr(uint8_t attr);
void TextColor(int fg);                    // 0-15, +128 blink
void TextBackground(int bg);               // 0-7
// Writes cp437 text at the cursor: wraps at the region's right edge and scrolls at its
// bottom; 7 rings the bell, 8 moves back, 10 goes down a line, 13 to column 1.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLn(std::string_view text = {});
void ConsoleWriteChar(uint8_t ch);
std::string ConsoleReadLine(int maxLength = 255);    // editing with Backspace; Return ends
bool ConsoleKeyPressed();                  // a key (not a mouse event) is waiting
uint8_t ConsoleReadKey();                  // direct: extended keys as 0, then the scan code
// Blocks until a key can be read at once (true) or timeoutMs passes (false; 0: only looks).
// Mouse events met on the way are dropped.
bool ConsoleWaitKey(int timeoutMs);
