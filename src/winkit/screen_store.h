// Ten slots for whole screens (4000 bytes each, plus the cursor).
#pragma once

constexpr int ScreenSlots = 10;            // slots 1..10

void SaveScreen(int slot);                 // a slot in use is overwritten
void RestoreScreen(int slot);              // does nothing for an empty slot
void ReleaseScreen(int slot);
void ResetScreenStore();
