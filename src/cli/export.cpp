/*
 * Turns a range of booking records into one string of CSV, QIF or journal text and leaves writing
 * it to the caller. ExportBookings puts down the header of the format, then goes through the range
 * in order, finds a date for each booking and passes the record to the row function of that
 * format. The loop carries the last valid date forward for QIF and journal, while the CSV row
 * parses the date again itself so that it can leave the field empty. QIF and journal amounts are
 * rounded to whole cents before they are subtracted.
 */
#include "cli/export.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include "account/standing_orders.h"

namespace {
struct Date {
    // These defaults are the date a QIF or journal booking gets when no valid date came before it.
    int Day = 1, Month = 1, Year = 1900;
};

// Quotes only where a separator, quote or line break demands it, and doubles inner quotes: a"b
// becomes "a""b".
std::string Csv(const std::string& field) {
    if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Whole cents, so the postings of a transaction always balance to the cent.
int64_t CentsOf(Real48 v) { return std::llround(v.Value() * 100.0); }

std::string Cents(int64_t cents) {
    // Negated as unsigned, so the smallest int64_t has a defined result too. The sign is printed
    // separately because -5 / 100 is 0 and would lose it; this way -5 gives "-0.05".
    uint64_t u = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", cents < 0 ? "-" : "",
                  static_cast<unsigned long long>(u / 100), static_cast<unsigned long long>(u % 100));
    return buf;
}

std::string Two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string CsvRow(const BookingRecord& r, int currentYear) {
    Date d;
    std::string date;
    if (BookingDate(r.DATUM.Text(), currentYear, d.Day, d.Month, d.Year))
        date = Two(d.Day) + "." + Two(d.Month) + "." + std::to_string(d.Year);
    return std::to_string(r.NR) + ";" + date + ";" + Csv(Utf8Text(r.VERWENDUNGSZWECK.Text())) + ";" +
           AmountComma(r.EINNAHMEN) + ";" + AmountComma(r.AUSGABEN) + ";" + AmountComma(r.KONTOSTAND) + "\r\n";
}

// A line break in a purpose would end a QIF field or a journal line early.
std::string OneLine(std::string text) {
    // Each character is replaced singly, so a CR LF pair becomes two spaces.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string QifRecord(const BookingRecord& r, const Date& d) {
    // QIF has one signed amount, so income and expense are netted: 0,00 in and 12,50 out gives
    // "T-12.50".
    return "D" + Two(d.Month) + "/" + Two(d.Day) + "/" + std::to_string(d.Year) + "\n" +
           "T" + Cents(CentsOf(r.EINNAHMEN) - CentsOf(r.AUSGABEN)) + "\n" +
           "P" + OneLine(Utf8Text(r.VERWENDUNGSZWECK.Text())) + "\n" +
           "MNr. " + std::to_string(r.NR) + "\n^\n";
}

std::string Posting(const std::string& account, int64_t cents) {
    // Two spaces must stand between account and amount, since a journal account name may itself
    // contain single spaces.
    return "    " + account + "  " + Cents(cents) + " " + CurrencyLabel() + "\n";
}

// hledger ends a description at ";" and reads the rest as a comment, and has no escape for it:
// the fullwidth semicolon U+FF1B keeps the purpose whole and readable in every journal tool.
std::string JournalDescription(const std::string& utf8) {
    std::string out;
    // Going byte by byte is fine in UTF-8, as the byte of ";" does not occur inside a multi-byte
    // character.
    for (char c : OneLine(utf8)) out += c == ';' ? std::string("\xEF\xBC\x9B") : std::string(1, c);
    return out;
}

// The booking number goes in the code field, so a purpose beginning with "(" stays a purpose.
std::string JournalTransaction(const BookingRecord& r, const Date& d, const std::string& asset, bool dated) {
    std::string out = std::to_string(d.Year) + "-" + Two(d.Month) + "-" + Two(d.Day) + " * (" +
                      std::to_string(r.NR) + ") " + JournalDescription(Utf8Text(r.VERWENDUNGSZWECK.Text())) + "\n";
    if (!dated) out += "    ; ohne g\xC3\xBCltiges Datum gespeichert: " + Utf8Text(r.DATUM.Text()) + "\n";
    int64_t in = CentsOf(r.EINNAHMEN), outCents = CentsOf(r.AUSGABEN);
    // The postings add up to zero: 100.00 in and 30.00 out give 70.00, -100.00 and 30.00. A
    // booking with neither still gets an income posting of zero as its second side.
    out += Posting(asset, in - outCents);
    if (in != 0 || outCents == 0) out += Posting("Einnahmen", -in);
    if (outCents != 0) out += Posting("Ausgaben", outCents);
    return out + "\n";
}
}  // namespace

std::string ExportBookings(const CliAccount& account, ExportFormat format, int from, int to, int currentYear) {
    std::string out;
    std::string asset = "Aktiva:Konto:" + OneLine(Utf8Text(account.Name));
    if (format == ExportFormat::Csv)
        out = "\xEF\xBB\xBFNr;Datum;Verwendungszweck;Einnahmen;Ausgaben;Kontostand\r\n";
    else if (format == ExportFormat::Qif)
        out = "!Type:Bank\n";
    else
        out = "; Finoza-Konto " + Utf8Text(account.File) + "\n\n";
    Date last;
    // With `to` below `from`, as for an empty account, only the header is returned.
    for (int i = from; i <= to; ++i) {
        const BookingRecord& r = account.Records[static_cast<size_t>(i - 1)];
        Date d;
        bool dated = BookingDate(r.DATUM.Text(), currentYear, d.Day, d.Month, d.Year);
        // On failure the whole date is overwritten, whatever the parse left in it.
        if (dated)
            last = d;
        else
            d = last;
        switch (format) {
        case ExportFormat::Csv: out += CsvRow(r, currentYear); break;
        case ExportFormat::Qif: out += QifRecord(r, d); break;
        case ExportFormat::Journal: out += JournalTransaction(r, d, asset, dated); break;
        }
    }
    return out;
}
