/*
 * Adds two memory figures under a six-digit ceiling and shows the sum in a small window until a
 * key ends it.
 */
#include "tools/free_memory.h"
#include <string>
#include "platform/console.h"
#include "platform/memory.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/key_reader.h"

uint32_t FreeMemoryFigure(uint64_t heapFreeBytes, uint64_t processAvailableBytes) {
    uint64_t room = FreeMemoryLimit;
    // Testing the heap share first keeps `room - heapFreeBytes` from wrapping below zero, and
    // comparing with the remainder avoids an overflowing sum: 600000 and 399999 leave a remainder
    // of 399999, so the limit comes back.
    if (heapFreeBytes >= room || processAvailableBytes >= room - heapFreeBytes) return FreeMemoryLimit;
    return static_cast<uint32_t>(heapFreeBytes + processAvailableBytes);
}

void ShowFreeMemory() {
    CursorOff();
    OpenDialogWindow({.X1 = 30, .Y1 = 13, .X2 = 52, .Y2 = 15, .Fg = 15, .Bg = 4, .Border = 2,
                      .Title = "M/ \xAF Freier Speicher \xAE ", .Shadow = true});
    WriteCharsInWindow(2, 1, "Frei : ");
    SetTextAttr(0x4F);
    GotoXY(9, 1);
    ConsoleWrite(std::to_string(FreeMemoryFigure(HeapFreeBytes(), ProcessAvailableBytes())));
    WriteCharsInWindow(15, 1, " Bytes");
    // Any key closes the box; moving the mouse is no key.
    while (ReadKey().IsMouseMove()) {
    }
    CloseDialogWindow();
}
