// The "Speicher" box: the program's free memory in a small window until a key is pressed.
#pragma once
#include <cstdint>

constexpr uint32_t FreeMemoryLimit = 999999;   // the box has room for six digits

// The figure shown: the heap's free bytes and what the process may still get, together,
// cut to the six digits.
uint32_t FreeMemoryFigure(uint64_t heapFreeBytes, uint64_t processAvailableBytes);
void ShowFreeMemory();
