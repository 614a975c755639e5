// A short string on the heap in exactly its length plus one bytes (length byte first).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

using HeapString = uint8_t*;               // [0] length, then the characters

HeapString NewHeapString(std::string_view text);      // text is cut to 255
void FreeHeapString(HeapString s);
std::string HeapStringText(HeapString s);
