#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"

namespace {
ConsoleRegion Region;
int CurX = 1, CurY = 1;                    // relative to the region
uint8_t Attr = 0x07;
int PendingScan = -1;                      // second half of an extended key
int PendingChar = -1;                      // a key ConsoleWaitKey took from the queue

int Width() { return Region.X2 - Region.X1 + 1; }
int Height() { return Region.Y2 - Region.Y1 + 1; }

void SyncCursor() { SetCursorPos(Region.X1 + CurX - 1, Region.Y1 + CurY - 1); }

void ScrollUp() {
    for (int row = Region.Y1; row < Region.Y2; ++row)
        for (int col = Region.X1; col <= Region.X2; ++col) CellAt(col, row) = CellAt(col, row + 1);
    for (int col = Region.X1; col <= Region.X2; ++col) CellAt(col, Region.Y2) = Cell{' ', Attr};
}

void NewLine() {
    if (CurY < Height()) ++CurY;
    else ScrollUp();
}

void Put(uint8_t ch) {
    switch (ch) {
    case 7: Bell(); return;
    case 8:
        if (CurX > 1) --CurX;
        return;
    case 10: NewLine(); return;
    case 13: CurX = 1; return;
    default: break;
    }
    CellAt(Region.X1 + CurX - 1, Region.Y1 + CurY - 1) = Cell{ch, Attr};
    if (++CurX > Width()) {
        CurX = 1;
        NewLine();
    }
}
}  // namespace

void ResetConsole() {
    Region = ConsoleRegion{};
    CurX = CurY = 1;
    Attr = 0x07;
    PendingScan = -1;
    PendingChar = -1;
    SyncCursor();
}

void SetConsoleRegion(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || y1 < 1 || x2 > ScreenCols || y2 > ScreenRows || x1 > x2 || y1 > y2) return;
    Region = ConsoleRegion{x1, y1, x2, y2};
    CurX = CurY = 1;
    SyncCursor();
}

ConsoleRegion GetConsoleRegion() { return Region; }

void GotoXY(int x, int y) {
    if (x < 1 || y < 1 || x > Width() || y > Height()) return;
    CurX = x;
    CurY = y;
    SyncCursor();
}

int WhereX() { return CurX; }
int WhereY() { return CurY; }

void ClrScr() {
    for (int row = Region.Y1; row <= Region.Y2; ++row)
        for (int col = Region.X1; col <= Region.X2; ++col) CellAt(col, row) = Cell{' ', Attr};
    CurX = CurY = 1;
    SyncCursor();
}

void ClrEol() {
    int row = Region.Y1 + CurY - 1;
    for (int col = Region.X1 + CurX - 1; col <= Region.X2; ++col) CellAt(col, row) = Cell{' ', Attr};
}

uint8_t GetTextAttr() { return Attr; }
void SetTextAttr(uint8_t attr) { Attr = attr; }
void TextColor(int fg) { Attr = static_cast<uint8_t>((Attr & 0x70) | (fg & 0x8F)); }
void TextBackground(int bg) { Attr = static_cast<uint8_t>((Attr & 0x8F) | ((bg & 7) << 4)); }

void ConsoleWrite(std::string_view text) {
    for (char c : text) Put(static_cast<uint8_t>(c));
    SyncCursor();
}

void ConsoleWriteLn(std::string_view text) {
    ConsoleWrite(text);
    Put(13);
    Put(10);
    SyncCursor();
}

void ConsoleWriteChar(uint8_t ch) {
    Put(ch);
    SyncCursor();
}

bool ConsoleKeyPressed() { return PendingChar >= 0 || PendingScan >= 0 || EventPending(); }

bool ConsoleWaitKey(int timeoutMs) {
    if (PendingChar >= 0 || PendingScan >= 0) return true;
    for (;;) {
        // A zero timeout must not count as waiting: look before asking for an event.
        if (timeoutMs == 0 && !EventPending()) return false;
        KeyEvent ev;
        if (!WaitEvent(ev, timeoutMs)) return false;
        if (ev.Kind == EventKind::Char && ev.Code != 0) {
            PendingChar = ev.Code;
            return true;
        }
        if (ev.Kind == EventKind::Extended) {
            PendingChar = 0;
            PendingScan = ev.Code;
            return true;
        }
    }
}

uint8_t ConsoleReadKey() {
    if (PendingChar >= 0) {
        auto ch = static_cast<uint8_t>(PendingChar);
        PendingChar = -1;
        return ch;
    }
    if (PendingScan >= 0) {
        auto scan = static_cast<uint8_t>(PendingScan);
        PendingScan = -1;
        return scan;
    }
    for (;;) {
        KeyEvent ev;
        WaitEvent(ev, -1);
        // A typed NUL (Ctrl+Space) would read as the start of an extended key.
        if (ev.Kind == EventKind::Char && ev.Code != 0) return ev.Code;
        if (ev.Kind == EventKind::Extended) {
            PendingScan = ev.Code;
            return 0;
        }
    }
}

std::string ConsoleReadLine(int maxLength) {
    std::string line;
    for (;;) {
        uint8_t ch = ConsoleReadKey();
        if (ch == 0) {
            ConsoleReadKey();              // extended keys do not edit a line
            continue;
        }
        if (ch == 13) break;
        if (ch == 8) {
            if (!line.empty()) {
                line.pop_back();
                ConsoleWrite("\b \b");
            }
            continue;
        }
        if (ch >= 32 && static_cast<int>(line.size()) < maxLength) {
            line += static_cast<char>(ch);
            ConsoleWriteChar(ch);
        }
    }
    ConsoleWriteLn();
    return line;
}
