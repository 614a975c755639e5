// Code page 437 to Unicode and back; the full table, 0-31 as the PC glyphs and 127 as ⌂.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(uint8_t ch);
int UnicodeToCp437(char32_t cp);           // -1 when cp437 has no such character
// The capital of an ASCII or cp437 small letter that has one in cp437 (ä → Ä), else ch.
uint8_t Cp437Upper(uint8_t ch);
std::string Cp437ToUtf8(std::string_view text);
// Decodes the UTF-8 sequence at text[i] and advances i; a malformed one gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& i);
// Characters cp437 lacks are dropped; *lossy (if given) tells whether any was.
std::string Utf8ToCp437(std::string_view text, bool* lossy = nullptr);
// Plain names in file names: control glyphs are not mapped (0-31 stay as bytes).
std::string FileNameToUtf8(std::string_view cp437Name);
std::string FileNameFromUtf8(std::string_view utf8Name);
