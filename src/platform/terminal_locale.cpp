/*
 * Settles the character set of the process and converts text to and from it. SetUpLocale has to
 * run before the converters, because they go by the current LC_CTYPE through nl_langinfo, wcrtomb
 * and mbrtowc. Both converters put in a substitute for what they cannot convert and carry on, so
 * they report no errors.
 */
#include "platform/terminal_locale.h"
#include <langinfo.h>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "platform/cp437.h"

namespace {
// The value that decides LC_CTYPE, in the order the C library looks.
const char* RequestedCharacterType() {
    // A variable that is set but empty counts as unset, and the next one decides.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return nullptr;
}

bool NamesUtf8(const char* locale) {
    std::string lower;
    for (const char* p = locale; *p; ++p)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

const char* Transliteration(char32_t cp) {
    switch (cp) {
    case U'\u00e4': return "ae";
    case U'\u00f6': return "oe";
    case U'\u00fc': return "ue";
    case U'\u00c4': return "Ae";
    case U'\u00d6': return "Oe";
    case U'\u00dc': return "Ue";
    case U'\u00df': return "ss";
    case U'\u201e':
    case U'\u201c':
    case U'\u00ab':
    case U'\u00bb': return "\"";
    default: return "?";
    }
}
}  // namespace

void SetUpLocale() {
    // Only the character type: the program writes its numbers, dates and messages itself, and
    // a German LC_NUMERIC would make strtod stop at the decimal point. Loading the other
    // categories also costs a dozen files before the first frame.
    std::setlocale(LC_CTYPE, "");
    // glibc reports this name for plain ASCII, which is also what stays in force when setlocale
    // fails. Any other character set is kept.
    if (LocaleIsUtf8() || std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) return;
    const char* requested = RequestedCharacterType();
    // A legacy locale that is asked for but not installed matches none of these and stays in
    // ASCII.
    if (requested == nullptr || std::strcmp(requested, "C") == 0 ||
        std::strcmp(requested, "POSIX") == 0 || NamesUtf8(requested))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

std::string Utf8ToLocale(std::string_view utf8) {
    if (LocaleIsUtf8()) return std::string(utf8);
    std::string out;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = DecodeUtf8(utf8, i);
        size_t n = cp < 0x80 ? 1 : std::wcrtomb(bytes, static_cast<wchar_t>(cp), &state);
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (n == static_cast<size_t>(-1)) {
            // After a failed conversion the state is unspecified, so it must be cleared before the
            // next call.
            state = std::mbstate_t{};
            out += Transliteration(cp);
        } else
            out.append(bytes, n);
    }
    return out;
}

std::string LocaleToCp437(std::string_view text) {
    std::string out;
    std::mbstate_t state{};
    for (size_t i = 0; i < text.size();) {
        wchar_t wc = 0;
        size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        // An incomplete character at the end (-2) is treated like an invalid one. Only one byte is
        // skipped, so two leftover bytes of a UTF-8 character give two '?'.
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            state = std::mbstate_t{};
            out += '?';
            ++i;
            continue;
        }
        // mbrtowc returns 0 for a NUL, which still occupies a byte; without the 1 the loop would
        // never end.
        i += n == 0 ? 1 : n;
        char32_t cp = static_cast<char32_t>(wc);
        int ch = cp < 0x20 ? static_cast<int>(cp) : UnicodeToCp437(cp);
        out += ch < 0 ? '?' : static_cast<char>(ch);
    }
    return out;
}
