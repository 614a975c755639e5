/*
 * Keeps copies of the whole screen, cells plus cursor position and shape, in numbered slots.
 * Saving replaces a slot's earlier copy; restoring leaves it in place, so it can be shown again
 * until released or reset.
 */
#include "winkit/screen_store.h"
#include <array>
#include <optional>
#include <string>
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {
struct SavedScreen {
    std::array<Cell, ScreenCellCount> Cells;
    int CursorCol = 1, CursorRow = 1;
    uint8_t ShapeStart = 6, ShapeEnd = 7;
};

std::array<std::optional<SavedScreen>, ScreenSlots> Slots;

std::optional<SavedScreen>& Slot(int slot) {
    // Slots count from 1 for callers, from 0 in the array; each access by number is checked here.
    if (slot < 1 || slot > ScreenSlots)
        FatalError("WinKit: Bildschirmspeicher " + std::to_string(slot) + " gibt es nicht");
    return Slots[static_cast<size_t>(slot - 1)];
}
}  // namespace

void SaveScreen(int slot) {
    SavedScreen s;
    const Cell* cells = ScreenCells();
    for (int i = 0; i < ScreenCellCount; ++i) s.Cells[static_cast<size_t>(i)] = cells[i];
    s.CursorCol = CursorCol();
    s.CursorRow = CursorRow();
    s.ShapeStart = CursorStartLine();
    s.ShapeEnd = CursorEndLine();
    Slot(slot) = s;
}

void RestoreScreen(int slot) {
    const std::optional<SavedScreen>& s = Slot(slot);
    // An empty slot leaves screen and cursor as they are.
    if (!s) return;
    Cell* cells = ScreenCells();
    for (int i = 0; i < ScreenCellCount; ++i) cells[i] = s->Cells[static_cast<size_t>(i)];
    SetCursorPos(s->CursorCol, s->CursorRow);
    SetCursorShape(s->ShapeStart, s->ShapeEnd);
}

void ReleaseScreen(int slot) { Slot(slot).reset(); }

void ResetScreenStore() {
    for (auto& s : Slots) s.reset();
}
