/*
 * Stores short strings in single heap blocks whose first byte is the length, which is why 255
 * characters is the most one can hold.
 */
#include "ui/heap_string.h"
#include <cstring>
#include <new>

HeapString NewHeapString(std::string_view text) {
    size_t length = text.size() > 255 ? 255 : text.size();
    auto s = static_cast<HeapString>(::operator new(length + 1));
    s[0] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(s + 1, text.data(), length);  // data() may be null when empty
    return s;
}

// A sized delete works out the block size from the length byte, so s[0] must keep the value
// NewHeapString gave it.
void FreeHeapString(HeapString s) {
    if (s == nullptr) return;
#if __cpp_sized_deallocation
    ::operator delete(s, size_t{s[0]} + 1);
#else
    ::operator delete(s);
#endif
}

std::string HeapStringText(HeapString s) {
    if (s == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}
