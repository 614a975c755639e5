/*
 * Turns an account name typed on the command line into a decoded account, and stored amounts,
 * dates and texts into printable ones. ReadCliAccount converts and resolves the name, rules out
 * ambiguous names and directories, reads the bytes and hands them to DecodeCliAccount. On failure
 * it returns an error number and fills in a message, so the caller decides how the program ends.
 * Texts stay in cp437 until LocaleText or Utf8Text converts them for output.
 */
#include "cli/cli_account.h"
#include <ctime>
#include "account/account_file.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/terminal_locale.h"

std::string NameFromArgument(const std::string& argument) { return LocaleToCp437(argument); }

std::string AccountFileFromArgument(const std::string& argument) {
    return AccountFileFor(NameFromArgument(argument));
}

std::string IoMessage(const std::string& file, int code) {
    return file + ": " + IoErrorText(code) + " (" + std::to_string(code) + ")";
}

int ReadCliAccount(const std::string& argument, CliAccount& account, std::string& message) {
    account = CliAccount{};
    account.File = ResolveName(AccountFileFromArgument(argument));
    size_t slash = account.File.find_last_of('/');
    std::string base = slash == std::string::npos ? account.File : account.File.substr(slash + 1);
    // Cuts the four characters of the ".kon" ending that AccountFileFromArgument has seen to:
    // "KONTO.KON" has 9, so 5 remain.
    account.Name = base.substr(0, base.size() - 4);
    if (NameIsAmbiguous(account.File)) {
        message = account.File + ": mehrere Dateien passen ohne Blick auf Gro\xe1- und Kleinschreibung, "
                                 "keine genau; bitte genau schreiben";
        return 2;
    }
    if (IsDirectory(account.File)) {
        message = account.File + ": ist ein Verzeichnis, kein Konto";
        return 5;
    }
    std::vector<uint8_t> bytes;
    if (IoStatus st = ReadWholeFile(account.File, bytes); !st) {
        message = IoMessage(account.File, st.code);
        return st.code;
    }
    DecodeCliAccount(std::move(bytes), account);
    return 0;
}

void DecodeCliAccount(std::vector<uint8_t> bytes, CliAccount& account) {
    account.Bytes = std::move(bytes);
    // The division rounds down, so a partial record at the end is only counted in TrailingBytes
    // and not decoded.
    size_t whole = account.Bytes.size() / BookingRecordSize;
    account.TrailingBytes = account.Bytes.size() % BookingRecordSize;
    account.Records.clear();
    account.Records.reserve(whole);
    for (size_t i = 0; i < whole; ++i) account.Records.push_back(DecodeBooking(&account.Bytes[i * BookingRecordSize]));
}

std::string Amount(Real48 value) { return FormatFixed(value, 1, 2); }

std::string AmountComma(Real48 value) {
    std::string s = Amount(value);
    if (size_t dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s;
}

bool BookingDate(const std::string& datum, int currentYear, int& day, int& month, int& year) {
    Datum d;
    // The outputs are written only after a successful parse; on false they keep the caller's
    // values.
    if (!ParseDatum(datum, d)) return false;
    day = d.Day;
    month = d.Month;
    year = ExpandTwoDigitYear(d.Year, currentYear);
    return true;
}

std::string LocaleText(const std::string& cp437) { return Utf8ToLocale(Cp437ToUtf8(cp437)); }

std::string Utf8Text(const std::string& cp437) { return Cp437ToUtf8(cp437); }

PackedDate SystemToday() {
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
    return PackDate(static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                    static_cast<uint32_t>(tm.tm_mday));
}
