// A string of at most N cp437 characters, stored in files as one length byte followed by N
// character bytes. Text longer than N is cut; a length byte above N read from a file is cut too.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int N>
class ShortString {
    static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

public:
    static constexpr int Capacity = N;

    ShortString() = default;
    ShortString(std::string_view text) : Chars(text.substr(0, N)) {}
    ShortString(const std::string& text) : ShortString(std::string_view(text)) {}
    ShortString(const char* text) : ShortString(std::string_view(text)) {}

    const std::string& Text() const { return Chars; }
    int Length() const { return static_cast<int>(Chars.size()); }
    bool Empty() const { return Chars.empty(); }

    // Length byte, the text, zeros up to N.
    void Encode(uint8_t* out) const {
        out[0] = static_cast<uint8_t>(Chars.size());
        std::memcpy(out + 1, Chars.data(), Chars.size());
        std::memset(out + 1 + Chars.size(), 0, N - Chars.size());
    }
    static ShortString Decode(const uint8_t* in) {
        ShortString s;
        s.Chars.assign(reinterpret_cast<const char*>(in + 1), std::min<int>(in[0], N));
        return s;
    }

    friend bool operator==(const ShortString& a, const ShortString& b) = default;
    friend bool operator==(const ShortString& a, std::string_view b) { return a.Chars == b; }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.Chars == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.Chars == b; }
    friend auto operator<=>(const ShortString& a, const ShortString& b) { return a.Chars <=> b.Chars; }
    friend auto operator<=>(const ShortString& a, std::string_view b) { return a.Chars <=> b; }
    friend auto operator<=>(const ShortString& a, const std::string& b) { return a.Chars <=> b; }
    friend auto operator<=>(const ShortString& a, const char* b) { return a.Chars <=> b; }

private:
    std::string Chars;
};
