// What memory the program has left: the free bytes inside its heap, and what the process
// may still get from the system (its limits and the machine's available memory).
#pragma once
#include <cstdint>

uint64_t HeapFreeBytes();                  // held by the allocator, not in use
uint64_t ProcessAvailableBytes();          // the smallest of the limits that apply
