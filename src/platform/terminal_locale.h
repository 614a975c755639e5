// The locale the terminal is driven in, and text converted between it and the program's own
// encodings (UTF-8 in the source, cp437 in screen memory and names).
#pragma once
#include <string>
#include <string_view>

// Takes the character type (LC_CTYPE only) from the environment. Where that names no character set the terminal can
// be assumed to use (unset, C, POSIX) or a UTF-8 locale that is not installed, the character
// type becomes C.UTF-8, as current tools do. A real legacy locale (ISO-8859-15) stays.
void SetUpLocale();
bool LocaleIsUtf8();
// UTF-8 text for stdout/stderr in the locale's character set; umlauts it lacks become
// ae oe ue ss, other characters it lacks '?'.
std::string Utf8ToLocale(std::string_view utf8);
// A word in the locale's encoding (a command-line argument) to cp437, as typed names are;
// characters cp437 lacks and undecodable bytes become '?'.
std::string LocaleToCp437(std::string_view text);
