// --status and --due: what the account holds and what would be booked; nothing is written.
#include "account/booking_table.h"
#include "cli/companion_steps.h"

namespace companion {

// Reads the account, plans the bookings due up to today and prints both, as tab-separated lines or
// as a table. Nothing due is a normal outcome and returns 0.
int Status(const Io& io, const Request& q) {
    CliAccount a;
    int exitCode = 0;
    bool slotsExist = false;
    // ReadSlots runs only when ReadIntact has filled the account; whichever of the two fails
    // leaves its code in exitCode.
    if (!ReadIntact(io, q, a, exitCode) || !ReadSlots(io, a, slotsExist, exitCode)) return exitCode;
    DebitPass pass = PlanFor(a, io.Today);
    int count = static_cast<int>(a.Records.size());
    int year = static_cast<int>(YearOf(io.Today));
    std::string lastDate;
    if (!a.Records.empty()) {
        int d, m, y;
        const std::string& datum = a.Records.back().DATUM.Text();
        // The date is stored as text and read with the help of the current year. If it cannot be
        // read, lastDate stays empty: the tsv field is then blank, and the table shows the stored
        // text instead.
        if (BookingDate(datum, year, d, m, y)) lastDate = FullDate(PackDate(y, m, d));
    }
    Real48 balance = a.Records.empty() ? Real48() : a.Records.back().KONTOSTAND;
    if (q.Format == "tsv") {
        // The free places are held at 0, so an account three records over capacity shows 0 and not
        // -3.
        io.Out << "konto\t" << Utf8Text(a.File) << "\nbuchungen\t" << count << "\nfrei\t"
               << std::max(0, BookingCapacity - count) << "\nkontostand\t" << Amount(balance) << "\ndatum\t"
               << lastDate << "\nkreditlimit\t" << Amount(CreditLimit()) << "\nwaehrung\t" << CurrencyLabel() << "\n";
        DueTsv(io, pass);
        return 0;
    }
    io.Out << LocaleText("Konto:        ") << LocaleText(a.File) << "\n"
           << LocaleText("Buchungen:    ") << count << " von " << BookingCapacity << ", "
           << std::max(0, BookingCapacity - count) << " frei\n"
           << LocaleText("Kontostand:   ") << Amount(balance) << " " << CurrencyLabel();
    if (a.Records.empty())
        io.Out << " (keine Buchung)";
    else
        io.Out << " am " << (lastDate.empty() ? LocaleText(FormatDatum(a.Records.back().DATUM)) : lastDate);
    io.Out << "\n" << LocaleText("Kreditlimit:  ") << Amount(CreditLimit()) << " " << CurrencyLabel() << "\n";
    // An empty plan has two causes, told apart by the record count: a full account, which also
    // gets the hint to continue in a new one, or nothing due today.
    if (pass.Bookings.empty()) {
        io.Out << LocaleText(count >= BookingCapacity ? "Das Konto ist voll." : "Heute ist nichts f\x84llig.") << "\n";
        if (count >= BookingCapacity)
            io.Out << LocaleText("Weiter in einem neuen Konto mit Kontostand, K\x81rzeln und Dauerauftr\x84gen: finoza --follow-on ")
                   << q.Words[0] << " NEU\n";
        return 0;
    }
    io.Out << LocaleText("F\x84llig bis heute (") << FullDate(io.Today) << "):\n";
    DueTable(io, pass, "  ");
    if (pass.Full) io.Out << LocaleText(FullNote) << "\n";
    return 0;
}

// Does the same planning as Status but up to a date of the caller's choice, today without --bis,
// and prints only the bookings due.
int Due(const Io& io, const Request& q) {
    PackedDate until = io.Today;
    if (q.Bis) {
        ParsedDate p = ParseDate(*q.Bis);
        // The text must parse without error, give a date other than 0 and be accepted by
        // DebitReadsWann. This is settled before the account is opened, so a mistyped date is a
        // usage error whatever state the account is in.
        if (p.Error != 0 || p.Date == 0 || !DebitReadsWann(*q.Bis))
            return Usage(io, "--bis erwartet ein Datum TT.MM.JJJJ, nicht \"" + *q.Bis + "\"");
        until = p.Date;
    }
    CliAccount a;
    int exitCode = 0;
    bool slotsExist = false;
    if (!ReadIntact(io, q, a, exitCode) || !ReadSlots(io, a, slotsExist, exitCode)) return exitCode;
    DebitPass pass = PlanFor(a, until);
    if (q.Format == "tsv") {
        DueTsv(io, pass);
        return 0;
    }
    if (pass.Bookings.empty()) {
        // The same test is made twice so that the date follows only the second wording: "Das Konto
        // ist voll." stands alone, while the other ends in "bis 15.04.1995."
        io.Out << LocaleText(a.Records.size() >= size_t{BookingCapacity} ? "Das Konto ist voll."
                                                                         : "Nichts f\x84llig bis ")
               << (a.Records.size() >= size_t{BookingCapacity} ? "" : FullDate(until) + ".") << "\n";
        return 0;
    }
    DueTable(io, pass, "");
    io.Out << pass.Bookings.size() << LocaleText(pass.Bookings.size() == 1 ? " Buchung" : " Buchungen")
           << LocaleText(" f\x84llig bis ") << FullDate(until) << ".\n";
    // The table can hold bookings and the plan still be marked full; the note then follows the
    // list. An empty plan has already returned above.
    if (pass.Full) io.Out << LocaleText(FullNote) << "\n";
    return 0;
}

}  // namespace companion
