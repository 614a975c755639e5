/*
 * Turns the UTF-8 fields of a statement entry into the short cp437 text of a booking and into a
 * key for recognising the entry again. Both paths start with transliteration, which also makes
 * control characters and special spaces plain blanks, so the word helpers need to split at ' '
 * only. The booking text then loses legal forms and surplus blanks and is cut to its columns last,
 * when one byte is one column. The key prefers the bank's reference and normalises name and
 * remittance only without one; it is never cut. No state is shared between calls.
 */
#include "import/booking_text.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include "platform/cp437.h"

namespace {
// Base letters of U+00C0-U+017F for the characters cp437 lacks; '~' marks two-letter forms.
constexpr std::string_view Latin1Base = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
                                        "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
// Indexed by code point minus 0x100, so the string must keep its 128 characters: U+0142 is index
// 66, an 'l'. The '~' places are never read because Spelled answers those four code points in its
// switch.
constexpr std::string_view LatinExtABase = "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg"
                                           "GgGgHhHhIiIiIiIi" "Ii~~JjKkkLlLlLlL"
                                           "lLlNnNnNnnNnOoOo" "Oo~~RrRrRrSsSsSs"
                                           "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";

std::string Spelled(char32_t cp) {
    switch (cp) {
    case 0x20AC: return "EUR";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: return "\"";
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x00B4: case 0x2032: return "'";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
        return "-";
    case 0x2026: return "...";
    case 0x0132: return "IJ";
    case 0x0133: return "ij";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0218: return "S";
    case 0x0219: return "s";
    case 0x021A: return "T";
    case 0x021B: return "t";
    default: break;
    }
    if (cp >= 0xC0 && cp <= 0xFF) return std::string(1, Latin1Base[cp - 0xC0]);
    if (cp >= 0x100 && cp <= 0x17F) return std::string(1, LatinExtABase[cp - 0x100]);
    return "?";
}

// Includes the no-break space U+00A0, which cp437 does have, and zero-width characters such as
// U+200B and U+FEFF, so words separated by them are still split and compared alike.
bool IsBlankCode(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0xA0) || (cp >= 0x2000 && cp <= 0x200B) ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Drops leading and trailing blanks and leaves one blank of each run.
std::string Squeezed(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string WithoutNotProvided(std::string_view cp437Text) {
    std::vector<std::string> words = Words(cp437Text);
    // Compares whole words without regard to case, so a longer word that merely contains the
    // marker stays.
    std::erase_if(words, [](const std::string& w) { return AsciiLower(w) == "notprovided"; });
    return Joined(words);
}

// Whole words of `name` within `columns`; a first word longer than that is cut.
std::string NameWithin(std::string_view name, size_t columns) {
    std::string out;
    for (const std::string& w : Words(name)) {
        // Counts the joining blank too. Within 13 columns "Stadtwerke Musterstadt" gives
        // "Stadtwerke", since 10 + 1 + 11 is 22; a lone "Versicherungsgesellschaft" is cut to
        // "Versicherungs".
        size_t length = out.size() + (out.empty() ? 0 : 1) + w.size();
        if (length > columns) {
            if (out.empty()) out = w.substr(0, columns);
            break;
        }
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

// Letters and digits upper-case, every other run one blank: a key survives re-spacing.
std::string NormalisedForKey(std::string_view utf8) {
    std::string cp = WithoutNotProvided(TransliterateToCp437(utf8));
    std::string out;
    for (char ch : cp) {
        uint8_t c = Cp437Upper(static_cast<uint8_t>(ch));
        // Bytes from 0x80 up count as letters, so umlauts stay in the key. "Miete  04/95" and
        // "MIETE 04-95" both become "MIETE 04 95".
        bool letter = std::isalnum(c) || c >= 0x80;
        if (letter) out += static_cast<char>(c);
        else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return Cp437ToUtf8(out);
}
}  // namespace

std::string TransliterateToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 moves i forward; the loop has no step of its own.
        char32_t cp = DecodeUtf8(utf8, i);
        if (IsBlankCode(cp)) {
            out += ' ';
            continue;
        }
        int b = UnicodeToCp437(cp);
        // Results below 0x20 and 0x7F are not written as bytes, as they would be control codes in
        // the text; such characters are spelled out. One character can become several bytes, the
        // euro sign three, so lengths are to be measured only after this step.
        if (b >= 0x20 && b != 0x7F) out += static_cast<char>(b);
        else out += Spelled(cp);
    }
    return out;
}

std::string WithoutLegalForm(std::string_view cp437Name) {
    static const std::string_view Forms[] = {"gmbh", "ag", "eg", "e.v.", "kg", "se", "mbh",
                                             "e.k.", "co.", "co", "&", "kgaa", "ug", "ohg"};
    std::vector<std::string> words = Words(cp437Name);
    size_t keep = words.size();
    while (keep > 0) {
        std::string w = AsciiLower(words[keep - 1]);
        while (!w.empty() && w.back() == ',') w.pop_back();
        // Stops at the first word from the end that is no legal form, so one at the front stays:
        // "AG Musterbau GmbH" gives "AG Musterbau".
        if (std::find(std::begin(Forms), std::end(Forms), w) == std::end(Forms)) break;
        --keep;
    }
    if (keep == 0) return Joined(words);   // nothing but a legal form: keep it
    // At least one word is left here, so words.back() exists in the loop that strips its commas.
    words.resize(keep);
    while (!words.back().empty() && words.back().back() == ',') words.back().pop_back();
    return Joined(words);
}

std::string BuildPurpose(const StatementEntry& entry) {
    constexpr size_t Columns = 25, NameColumns = 13;
    std::string name = WithoutLegalForm(Squeezed(TransliterateToCp437(entry.CounterpartyName)));
    std::string purpose = Squeezed(WithoutNotProvided(TransliterateToCp437(entry.Remittance)));
    // The bank's posting text stands in only when the remittance is empty or held nothing but the
    // not-provided marker.
    if (purpose.empty()) purpose = Squeezed(TransliterateToCp437(entry.PostingText));
    std::string text = entry.Reversal ? "Storno " : "";
    size_t room = Columns - text.size();
    if (name.empty()) {
        text += purpose;
    } else if (purpose.empty()) {
        text += NameWithin(name, room);
    } else {
        // The comparison comes before the subtraction because size_t would wrap. "Miete" leaves
        // the name 25 - 5 - 2 = 18 columns; "Abschlag April 1995" would leave 4, so the name keeps
        // its 13 and the purpose is cut: "Stadtwerke: Abschlag Apri".
        size_t budget = std::max(NameColumns, room > purpose.size() + 2 ? room - purpose.size() - 2 : 0);
        text += NameWithin(name, std::min(budget, room - 3)) + ": " + purpose;
    }
    // Squeezed again because the cut can fall just after a blank.
    text = Squeezed(text.substr(0, Columns));
    return text;
}

std::string DuplicateKey(const StatementEntry& entry) {
    // The value date stands in for a missing booking date. With -1234 cents on 15.04.1995 the key
    // begins "19950415 -1234"; the sign is always written. Keys are compared with those of earlier
    // statements, so a change of format makes known entries look new.
    PackedDate date = entry.BookingDate != 0 ? entry.BookingDate : entry.ValueDate;
    char head[48];
    std::snprintf(head, sizeof head, "%04u%02u%02u %+lld", YearOf(date), MonthOf(date), DayOf(date),
                  static_cast<long long>(entry.Cents));
    std::string key = head;
    if (!entry.BankRef.empty()) {
        std::string ref = entry.BankRef;
        for (char& c : ref)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        key += " ref:" + ref;
    } else {
        key += " text:" + NormalisedForKey(entry.CounterpartyName) + " | " +
               NormalisedForKey(entry.Remittance);
    }
    // Parts of one batch can share date, amount and reference; the part number keeps their keys
    // apart.
    if (entry.BatchPart > 0) key += " #" + std::to_string(entry.BatchPart);
    return key;
}
