// What the command-line companion shares between its commands: the account named on the
// command line read without ending the program on a bad file, amounts and dates as text, and
// texts in the locale's encoding or in UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "account/booking_record.h"
#include "base/dates.h"
#include "base/real48.h"

struct CliAccount {
    std::string File;                      // cp437, as resolved: "KONTO.KON"
    std::string Name;                      // without directory and extension: "KONTO"
    std::vector<uint8_t> Bytes;            // the whole file
    std::vector<BookingRecord> Records;    // its whole records
    size_t TrailingBytes = 0;              // behind the last whole record
};

// A file name from the command line, converted from the locale's encoding to cp437.
std::string NameFromArgument(const std::string& argument);
// The argument as the screens take it: converted from the locale's encoding, ".kon" appended
// unless it ends so already.
std::string AccountFileFromArgument(const std::string& argument);
// The account file's bytes taken apart into its whole records.
void DecodeCliAccount(std::vector<uint8_t> bytes, CliAccount& account);
// 0, or the classic error number (5 also for a directory); `message` then says what failed.
int ReadCliAccount(const std::string& argument, CliAccount& account, std::string& message);
std::string IoMessage(const std::string& file, int code);   // "KONTO.KON: Datei nicht gefunden"

std::string Amount(Real48 value);          // "-650.00"
std::string AmountComma(Real48 value);     // "-650,00"
// A stored TTMMJJ as ParseDatum reads it, its year expanded by ExpandTwoDigitYear; false for
// "000000" and for anything that is not a valid date.
bool BookingDate(const std::string& datum, int currentYear, int& day, int& month, int& year);

std::string LocaleText(const std::string& cp437);   // for people: the locale's encoding
std::string Utf8Text(const std::string& cp437);     // for other programs

// Today for the commands: the system date.
PackedDate SystemToday();
