// Temporary spine: draws the main screen and waits until q is typed. The menu replaces it.
#include "app/main_loop.h"
#include <cstdio>
#include <string>
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/screen.h"

namespace {
void Put(int col, int row, uint8_t attr, const std::string& text) {
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) <= ScreenCols; ++i)
        CellAt(col + static_cast<int>(i), row) = Cell{static_cast<uint8_t>(text[i]), attr};
}

void DrawClock() {
    DateTime t = Now();
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d ", t.Hour, t.Minute, t.Second);
    Put(67, 1, 0x3F, buf);
}
}  // namespace

void StartUp(const std::vector<std::string>&) {
    ResetConsole();
    for (int i = 0; i < ScreenCellCount; ++i) ScreenCells()[i] = Cell{' ', 0x30};
    Put(5, 1, 0x34, "F1 = Hilfe   F2 = Rechner ");
    std::string status = " \xAF Finoza  Version 1.5 \xAE ";
    Put(1 + (80 - static_cast<int>(status.size())) / 2, 25, 0x4E, status);
    SetCursorShape(0x32, 0x32);
    DrawClock();
}

void MainLoop() {
    for (;;) {
        KeyEvent ev;
        if (!WaitEvent(ev, 1000)) {
            DrawClock();
            continue;
        }
        if (ev.Kind == EventKind::Char && (ev.Code == 'q' || ev.Code == 'Q')) return;
    }
}

void ShutDown() {
    for (int i = 0; i < ScreenCellCount; ++i) ScreenCells()[i] = Cell{' ', 0x07};
    SetCursorShape(5, 7);
    PresentScreen();
}
