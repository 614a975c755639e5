// Values the readers share: exact decimal amounts, dates, text decoding, IBAN checks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "base/dates.h"

// Larger amounts are refused: a thousand billion, far beyond any account, and far from overflow.
constexpr int64_t MaxStatementCents = 100'000'000'000'000;

enum class AmountError { None, Invalid, TooPrecise, TooLarge };
struct ParsedAmount {
    int64_t Cents = 0;
    AmountError Error = AmountError::Invalid;
};
// "-1.234,56" with decimalMark ',' and groupMark '.'; groupMark 0 allows none. Digits after the
// second decimal must be zeros ("63.470" is 63,47; "1.005" is refused).
ParsedAmount ParseDecimalCents(std::string_view text, char decimalMark, char groupMark);
std::string AmountErrorText(AmountError error);   // cp437, e.g. "hat mehr als zwei Nachkommastellen"

// A valid date from its parts, or 0.
PackedDate CheckedDate(int year, int month, int day);
// Two-digit years of statements: 00-79 are 2000-2079, 80-99 are 1980-1999.
int StatementYear(int twoDigits);
// "2026-12-31" and "2026-12-31T10:00:00+01:00" (CAMT); 0 when not a valid date.
PackedDate ParseIsoDate(std::string_view text);

bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
// Strips a UTF-8 byte order mark; bytes that are not valid UTF-8 are read as Windows-1252.
std::string TextAsUtf8(std::string_view bytes);

std::string_view TrimBlanks(std::string_view text);
// A DE89 3704 0044 0532 0130 00 written with or without blanks, with a valid check sum.
bool IsIban(std::string_view text);
std::string WithoutBlanks(std::string_view text);
// For messages: UTF-8 text from a file as cp437, at most maxColumns, in quotes.
std::string QuotedForMessage(std::string_view utf8, size_t maxColumns = 40);
