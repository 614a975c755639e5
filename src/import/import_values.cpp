/*
 * Turns raw text from statement files into checked values: cent amounts, packed dates, UTF-8
 * strings and verified IBANs. The functions share no state and report a refusal in what they
 * return: an AmountError, a date of 0, or false. A date passes from its text through Digits, which
 * yields -1 for an unreadable part, to CheckedDate, which refuses that part. TextAsUtf8 tests the
 * bytes with IsValidUtf8 and hands those that fail to Windows1252ToUtf8.
 */
#include "import/import_values.h"
#include <cctype>
#include "import/booking_text.h"

// ParsedAmount starts out as Invalid, so a bare return below refuses the text. Blanks are refused
// too and must be stripped beforehand. "-1.234,56" ends with units 1234 and cents 56, giving
// -123456.
ParsedAmount ParseDecimalCents(std::string_view text, char decimalMark, char groupMark) {
    ParsedAmount r;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t units = 0;
    int intDigits = 0, groupDigits = -1;   // digits since the last group mark, -1 before any
    bool overflow = false;
    for (; i < text.size() && text[i] != decimalMark; ++i) {
        char c = text[i];
        if (groupMark != 0 && c == groupMark) {
            // One to three digits must stand before the first group mark and exactly three between
            // marks: "1.234.567" passes, "1234.567" and "1.23.456" do not.
            if (intDigits == 0 || (groupDigits >= 0 && groupDigits != 3) ||
                (groupDigits < 0 && intDigits > 3))
                return r;
            groupDigits = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) return r;
        // Adding digits stops once units is past the limit, so int64_t cannot overflow however
        // long the number is. The loop runs on to check the remaining characters.
        if (units > MaxStatementCents) overflow = true;
        else units = units * 10 + (c - '0');
        ++intDigits;
        if (groupDigits >= 0) ++groupDigits;
    }
    // The last group has no mark behind it to trigger the check above: "1.23,00" is refused here.
    if (groupDigits >= 0 && groupDigits != 3) return r;
    int64_t cents = 0;
    int fracDigits = 0;
    if (i < text.size()) {                 // at the decimal mark
        for (++i; i < text.size(); ++i, ++fracDigits) {
            char c = text[i];
            if (!std::isdigit(static_cast<unsigned char>(c))) return r;
            if (fracDigits < 2) cents = cents * 10 + (c - '0');
            else if (c != '0') {
                r.Error = AmountError::TooPrecise;
                return r;
            }
        }
        // "12," and ",5" are amounts, a decimal mark alone is not.
        if (fracDigits == 0 && intDigits == 0) return r;
    } else if (intDigits == 0) {
        return r;
    }
    // "12,5" has left 5 in cents and means 50.
    if (fracDigits == 1) cents *= 10;
    // units counts whole currency units, hence the limit divided by 100. The test comes before the
    // multiplication, which therefore stays in range.
    if (overflow || units > MaxStatementCents / 100) {
        r.Error = AmountError::TooLarge;
        return r;
    }
    r.Cents = units * 100 + cents;
    if (negative) r.Cents = -r.Cents;
    r.Error = AmountError::None;
    return r;
}

// Each text is a predicate that reads on after the quoted amount, as AmountAt uses it.
std::string AmountErrorText(AmountError error) {
    switch (error) {
    case AmountError::None: return "";
    case AmountError::TooPrecise: return "hat mehr als zwei Nachkommastellen";
    case AmountError::TooLarge: return "ist zu gro\xE1";
    case AmountError::Invalid: break;
    }
    return "ist kein Betrag";
}

PackedDate CheckedDate(int year, int month, int day) {
    // The lower bounds also catch the -1 of an unreadable part, and the month is tested before it
    // serves as an index.
    if (year < 1900 || year > 2999 || month < 1 || month > 12 || day < 1) return 0;
    // The leap year test counts as one day, so 29 February passes in 2028 and fails in 2027.
    int length = MonthLengths[month - 1] + (month == 2 && IsLeapYear(static_cast<uint16_t>(year)));
    if (day > length) return 0;
    return PackDate(static_cast<uint32_t>(year), static_cast<uint32_t>(month), static_cast<uint32_t>(day));
}

int StatementYear(int twoDigits) { return twoDigits < 80 ? 2000 + twoDigits : 1900 + twoDigits; }

namespace {
int Digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return -1;
    int v = 0;
    for (size_t k = at; k < at + count; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return -1;
        v = v * 10 + (text[k] - '0');
    }
    return v;
}
}  // namespace

PackedDate ParseIsoDate(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return 0;
    // A time or zone may follow the day. It is not checked further and does not shift the date.
    if (text.size() > 10 && text[10] != 'T' && text[10] != '+' && text[10] != 'Z') return 0;
    return CheckedDate(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes announced by the lead byte; 9 marks a byte that
        // cannot begin a character.
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        // 0xC0 and 0xC1 could only begin overlong forms. The last test catches a character cut off
        // by the end of the text.
        if (n == 9 || (n == 1 && c < 0xC2) || (n > 0 && i + n >= s.size())) return false;
        // The mask keeps the payload bits of the lead byte. E2 82 AC starts with 2, becomes 0x82
        // and then 0x20AC.
        uint32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Refuses overlong forms, surrogates and code points above 0x10FFFF.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

namespace {
// 0x80-0x9F of Windows-1252 in UTF-8; the five unassigned bytes stay their C1 code points.
const char* const Cp1252High[32] = {
    "\u20AC", "\xC2\x81", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u02C6", "\u2030", "\u0160", "\u2039", "\u0152", "\xC2\x8D", "\u017D", "\xC2\x8F",
    "\xC2\x90", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\xC2\x9D", "\u017E", "\u0178"};
}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            out += Cp1252High[c - 0x80];
        } else {                           // Latin-1: the code point is the byte
            // 0xE4 becomes C3 A4.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string TextAsUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // A single invalid byte makes the whole text count as Windows-1252; the two are not mixed.
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

// The result points into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

bool IsIban(std::string_view text) {
    std::string iban = WithoutBlanks(text);
    if (iban.size() < 15 || iban.size() > 34) return false;
    if (!std::isupper(static_cast<unsigned char>(iban[0])) ||
        !std::isupper(static_cast<unsigned char>(iban[1])) ||
        !std::isdigit(static_cast<unsigned char>(iban[2])) ||
        !std::isdigit(static_cast<unsigned char>(iban[3])))
        return false;
    int rest = 0;
    // The check sum is taken with the first four characters moved to the end, letters counting as
    // 10 to 35.
    std::string moved = iban.substr(4) + iban.substr(0, 4);
    for (char c : moved) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            rest = (rest * 10 + (c - '0')) % 97;
        } else if (std::isupper(static_cast<unsigned char>(c))) {
            // A letter adds two decimal digits, hence the factor 100. Reducing at each step keeps
            // rest small: D gives 13, then E gives 1314 % 97 = 53.
            rest = (rest * 100 + (c - 'A' + 10)) % 97;
        } else {
            return false;
        }
    }
    return rest == 1;
}

std::string QuotedForMessage(std::string_view utf8, size_t maxColumns) {
    std::string text = TransliterateToCp437(utf8);
    // Cutting follows the conversion because cp437 has one byte per character, so none is split.
    // maxColumns must be at least 3, and the quotes come on top of it.
    if (text.size() > maxColumns) text = text.substr(0, maxColumns - 3) + "...";
    return "\"" + text + "\"";
}
