/*
 * Runs one account command without the screens and answers with an exit code. RunCompanion first
 * decides whether the arguments concern it at all; if so, Parse fills a Request and one command
 * function takes it together with an Io. Status, Due and BookDue share a path: ReadIntact reads
 * the account, ReadSlots loads the standing-order table, then PlanFor plans the debiting from
 * both. That order matters because the plan reads the loaded table. BookDue, Restore and a
 * repairing Check lock an existing account before changing it.
 */
#include "cli/companion.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/booking_table.h"
#include "account/debit_intent.h"
#include "account/debiting.h"
#include "account/standing_orders.h"
#include "cli/check.h"
#include "cli/export.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/terminal_locale.h"

namespace {
const char* const Commands[] = {"--status", "--due", "--book-due", "--check", "--export", "--restore"};

const char* const UsageText =
    "Aufruf: finoza --status KONTO [--format=tsv]\n"
    "        finoza --due KONTO [--bis TT.MM.JJJJ] [--format=tsv]\n"
    "        finoza --book-due KONTO\n"
    "        finoza --check KONTO [--repair]\n"
    "        finoza --export csv|qif|journal KONTO [DATEI] [--von N] [--bis M]\n"
    "        finoza --restore KONTO\n"
    "Mehr mit finoza --help.\n";

// FormatOption records whether --format was given, so that Parse can refuse it with other
// commands, while Format holds the value to use. An empty optional means that the option was
// absent; an option given without its value holds "" instead.
struct Request {
    std::string Command;
    std::vector<std::string> Words;        // KONTO [DATEI]
    std::string Format = "text";
    std::string ExportAs;
    std::optional<std::string> Von, Bis, FormatOption;
    bool Repair = false;
};

// Today is fixed once per run, so the plan, the expanded years and the printed dates agree even
// when midnight passes.
struct Io {
    std::ostream& Out;
    std::ostream& Err;
    PackedDate Today;
};

bool IsCommand(const std::string& arg) {
    return std::find(std::begin(Commands), std::end(Commands), arg) != std::end(Commands);
}

// Options that only a command takes: given without one, they are a usage error too.
bool IsCommandOption(const std::string& arg) {
    for (const char* o : {"--repair", "--format", "--von", "--bis"}) {
        std::string s = o;
        if (arg == s || arg.rfind(s + "=", 0) == 0) return true;
    }
    return false;
}

int Usage(const Io& io, const std::string& why) {
    // The reason goes out unconverted because it is ASCII text plus arguments as typed, already in
    // the locale's encoding. Fail expects cp437 and converts.
    io.Err << "finoza: " << why << "\n" << UsageText;
    return 2;
}

int Fail(const Io& io, const std::string& cp437Message, int code = 1) {
    io.Err << "finoza: " << LocaleText(cp437Message) << "\n";
    return code;
}

// "--name=value" or "--name value".
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::optional<std::string>& value) {
    const std::string& arg = args[i];
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name) return false;
    // The next argument is taken whatever it looks like, even with a leading dash, and i moves
    // past it so that Parse does not see it again. A missing value becomes "", which the later
    // checks of --format, --von and --bis refuse.
    value = i + 1 < args.size() ? std::optional<std::string>(args[++i]) : std::nullopt;
    if (!value) value = "";
    return true;
}

// The message, or "" when the request is whole.
std::string Parse(const std::vector<std::string>& args, Request& q) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // After "--" the rest are names, so an account whose name begins with a dash can be
            // given.
            q.Words.insert(q.Words.end(), args.begin() + static_cast<ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (IsCommand(arg)) {
            if (!q.Command.empty()) return "nur ein Befehl auf einmal (" + q.Command + " und " + arg + ")";
            q.Command = arg;
            if (arg == "--export") {
                if (i + 1 >= args.size()) return "--export braucht ein Format: csv, qif oder journal";
                q.ExportAs = args[++i];
                if (q.ExportAs != "csv" && q.ExportAs != "qif" && q.ExportAs != "journal")
                    return "unbekanntes Format \"" + q.ExportAs + "\" (csv, qif oder journal)";
            }
        } else if (arg == "--repair") {
            q.Repair = true;
        } else if (TakeValue(args, i, "--format", q.FormatOption) || TakeValue(args, i, "--von", q.Von) ||
                   TakeValue(args, i, "--bis", q.Bis)) {
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unbekannte Option " + arg;
        } else {
            q.Words.push_back(arg);
        }
    }
    // Combinations are checked after the loop because options may stand before their command.
    const std::string& c = q.Command;
    if (q.Repair && c != "--check") return "--repair nur mit --check";
    if (q.FormatOption) {
        if (c != "--status" && c != "--due") return "--format nur mit --status oder --due";
        if (*q.FormatOption != "tsv" && *q.FormatOption != "text")
            return "--format erwartet tsv oder text";
        q.Format = *q.FormatOption;
    }
    if (q.Von && c != "--export") return "--von nur mit --export";
    if (q.Bis && c != "--export" && c != "--due") return "--bis nur mit --due oder --export";
    size_t most = c == "--export" ? 2 : 1;
    if (q.Words.empty()) return c + " braucht den Namen eines Kontos";
    if (q.Words.size() > most) return "zu viele Namen: " + q.Words[most];
    return "";
}

// ---- shared steps ---------------------------------------------------------------------------

// The account read for a command that does not write; a file the screens could not work on
// (trailing bytes, amounts that are no sums of money) is refused.
bool ReadIntact(const Io& io, const Request& q, CliAccount& a, int& exitCode) {
    std::string message;
    if (ReadCliAccount(q.Words[0], a, message) != 0) {
        exitCode = Fail(io, message);
        return false;
    }
    CheckResult r = CheckAccountRecords(a, static_cast<int>(YearOf(io.Today)));
    // Wrong numbers and a broken balance chain do not refuse the account here; Check reports them,
    // and BookDue refuses them itself.
    if (a.TrailingBytes != 0 || r.UnusableAmounts) {
        exitCode = Fail(io, a.File + " ist besch\x84" "digt (Genaueres: finoza --check " + q.Words[0] + ")");
        return false;
    }
    return true;
}

// The standing orders into the table; a missing file is 30 empty slots, as for the screens.
bool ReadSlots(const Io& io, const CliAccount& a, bool& exists, int& exitCode) {
    // Both tests come before the loading, so that a file of another account, or one that cannot be
    // told apart, does not fill the table.
    if (StandingOrdersAmbiguous(a.File)) {
        exitCode = Fail(io, a.File + ": mehrere Dauerauftragsdateien passen dazu, keine in gleicher Schreibweise");
        return false;
    }
    if (StandingOrdersOfATwin(a.File)) {
        exitCode = Fail(io, a.File + ": die passende Dauerauftragsdatei geh\x94rt einem anderen Konto");
        return false;
    }
    IoStatus st = LoadStandingOrderFile(a.File);
    exists = st.code != 2;
    // Code 2, no such file, counts as success and leaves exists false; other errors refuse the
    // command. Code 100, a failed read, is reported as a file that ends before its last slot.
    if (st || st.code == 2) return true;
    std::string dat = StandingOrderPartner(a.File);
    exitCode = Fail(io, st.code == 100 ? dat + " ist k\x81rzer als 30 Eintr\x84ge" : IoMessage(dat, st.code));
    return false;
}

std::array<StandingOrderEntry, StandingOrderSlots> SlotTable() {
    std::array<StandingOrderEntry, StandingOrderSlots> slots;
    for (int k = 1; k <= StandingOrderSlots; ++k) slots[static_cast<size_t>(k - 1)] = StandingOrder(k);
    return slots;
}

// The debiting as opening the account for entry would run it, on the table as loaded.
DebitPass PlanFor(const CliAccount& a, PackedDate until) {
    // The bookings must be loaded before BookingCount and LastBalance are asked, and ReadSlots
    // must already have filled the table that SlotTable copies.
    LoadBookingsFrom(a.Bytes);
    return PlanDebitPass(SlotTable(), BookingCount(), LastBalance(), DayNumber(until));
}

std::string Pad(const std::string& utf8, size_t width) {
    size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so columns line
    // up by characters: "fällig" is 7 bytes but 6 characters and gets 20 blanks for width 26.
    for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
    return utf8 + std::string(chars < width ? width - chars : 0, ' ');
}

std::string Right(const std::string& text, size_t width) {
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string FullDate(PackedDate d) {
    char buf[16];
    // The remainders bound each number, so the text is ten characters long and fits buf. Unlike
    // FormatDate, this pads the year to four digits.
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04u", DayOf(d) % 100, MonthOf(d) % 100, YearOf(d) % 10000);
    return buf;
}

void DueTable(const Io& io, const DebitPass& pass, const std::string& indent) {
    io.Out << indent << "Datum       " << Pad(LocaleText("Verwendungszweck"), 26) << "  Einnahmen    Ausgaben  Kontostand\n";
    for (const DueBooking& b : pass.Bookings) {
        const BookingRecord& r = b.Record;
        // The widths match the heading: ten characters of date and two blanks, 26 for the text,
        // then 11, 12 and 12 for the amounts.
        io.Out << indent << b.Wann << "  " << Pad(LocaleText(r.VERWENDUNGSZWECK.Text()), 26) << Right(Amount(r.EINNAHMEN), 11)
               << Right(Amount(r.AUSGABEN), 12) << Right(Amount(r.KONTOSTAND), 12) << "\n";
    }
}

void DueTsv(const Io& io, const DebitPass& pass) {
    for (const DueBooking& b : pass.Bookings) {
        const BookingRecord& r = b.Record;
        io.Out << "faellig\t" << b.Slot << "\t" << b.Wann << "\t" << Utf8Text(r.VERWENDUNGSZWECK.Text()) << "\t"
               << Amount(r.EINNAHMEN) << "\t" << Amount(r.AUSGABEN) << "\t" << Amount(r.KONTOSTAND) << "\n";
    }
    if (pass.Full) io.Out << "voll\t" << BookingCapacity << "\n";
}

// The 600 is written out here and in two refusals of BookDue, so these texts have to change
// together with BookingCapacity.
const char* const FullNote = "Das Konto w\x84re danach voll (600 Buchungen): der Einzug endet dort.";

// ---- the commands ---------------------------------------------------------------------------

int Status(const Io& io, const Request& q) {
    CliAccount a;
    int exitCode = 0;
    bool slotsExist = false;
    if (!ReadIntact(io, q, a, exitCode) || !ReadSlots(io, a, slotsExist, exitCode)) return exitCode;
    DebitPass pass = PlanFor(a, io.Today);
    int count = static_cast<int>(a.Records.size());
    int year = static_cast<int>(YearOf(io.Today));
    std::string lastDate;
    if (!a.Records.empty()) {
        int d, m, y;
        const std::string& datum = a.Records.back().DATUM.Text();
        // A DATUM that is no valid date leaves lastDate empty: the TSV row then has an empty
        // value, and the text output falls back to FormatDatum.
        if (BookingDate(datum, year, d, m, y)) lastDate = FullDate(PackDate(y, m, d));
    }
    Real48 balance = a.Records.empty() ? Real48() : a.Records.back().KONTOSTAND;
    if (q.Format == "tsv") {
        // A file can hold more records than BookingCapacity and still pass ReadIntact, so the free
        // places are kept from going negative.
        io.Out << "konto\t" << Utf8Text(a.File) << "\nbuchungen\t" << count << "\nfrei\t"
               << std::max(0, BookingCapacity - count) << "\nkontostand\t" << Amount(balance) << "\ndatum\t"
               << lastDate << "\nkreditlimit\t" << Amount(CreditLimit()) << "\n";
        DueTsv(io, pass);
        return 0;
    }
    io.Out << LocaleText("Konto:        ") << LocaleText(a.File) << "\n"
           << LocaleText("Buchungen:    ") << count << " von " << BookingCapacity << ", "
           << std::max(0, BookingCapacity - count) << " frei\n"
           << LocaleText("Kontostand:   ") << Amount(balance) << " DM";
    if (a.Records.empty())
        io.Out << " (keine Buchung)";
    else
        io.Out << " am " << (lastDate.empty() ? LocaleText(FormatDatum(a.Records.back().DATUM)) : lastDate);
    io.Out << "\n" << LocaleText("Kreditlimit:  ") << Amount(CreditLimit()) << " DM\n";
    if (pass.Bookings.empty()) {
        io.Out << LocaleText(count >= BookingCapacity ? "Das Konto ist voll." : "Heute ist nichts f\x84llig.") << "\n";
        return 0;
    }
    io.Out << LocaleText("F\x84llig bis heute (") << FullDate(io.Today) << "):\n";
    DueTable(io, pass, "  ");
    if (pass.Full) io.Out << LocaleText(FullNote) << "\n";
    return 0;
}

int Due(const Io& io, const Request& q) {
    PackedDate until = io.Today;
    if (q.Bis) {
        ParsedDate p = ParseDate(*q.Bis);
        // ParseDate accepts "" as date 0, so the zero test is what refuses an empty --bis.
        // DebitReadsWann adds the test that a WANN in a standing order has to pass too. All this
        // happens before the account is read, so a bad date is a usage error.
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
        io.Out << LocaleText(a.Records.size() >= size_t{BookingCapacity} ? "Das Konto ist voll."
                                                                         : "Nichts f\x84llig bis ")
               << (a.Records.size() >= size_t{BookingCapacity} ? "" : FullDate(until) + ".") << "\n";
        return 0;
    }
    DueTable(io, pass, "");
    io.Out << pass.Bookings.size() << LocaleText(pass.Bookings.size() == 1 ? " Buchung" : " Buchungen")
           << LocaleText(" f\x84llig bis ") << FullDate(until) << ".\n";
    if (pass.Full) io.Out << LocaleText(FullNote) << "\n";
    return 0;
}

// Held for the whole run of a command that writes; another writer is refused at once.
bool Lock(const Io& io, const std::string& file, int& exitCode) {
    IoStatus st = LockAccount(file);
    if (st.code == FileInUseCode) {
        exitCode = Fail(io, file + ": " + AccountInUseLine1 + " " + AccountInUseLine2);
        return false;
    }
    // Code 2, no such file, is let through: BookDue and Check meet the missing file in their next
    // open or read and report it there.
    if (!st && st.code != 2) {
        exitCode = Fail(io, IoMessage(file, st.code));
        return false;
    }
    return true;
}

// Releases the account in its destructor, so each return after the guard's declaration unlocks,
// the early refusals included.
struct LockGuard {
    ~LockGuard() { UnlockAccount(); }
};

int BookDue(const Io& io, const Request& q) {
    CliAccount a;
    std::string message;
    int exitCode = 0;
    // This first read only settles the file's name and whether it can be read; its records may be
    // outdated by the time the lock is held.
    if (ReadCliAccount(q.Words[0], a, message) != 0) return Fail(io, message);
    LockGuard unlock;
    if (!Lock(io, a.File, exitCode)) return exitCode;
    if (IoStatus st = OpenAccountFile(a.File); !st) return Fail(io, IoMessage(a.File, st.code));
    // An interrupted debiting is settled before the second read, so that the plan below is built
    // on the files as they stand afterwards.
    if (IoStatus st = SettleDebitIntent(a.File); !st) return Fail(io, IoMessage(a.File, st.code));
    // What the lock now protects, read again.
    if (!ReadIntact(io, q, a, exitCode)) return exitCode;
    bool slotsExist = false;
    if (!ReadSlots(io, a, slotsExist, exitCode)) return exitCode;
    CheckResult found = CheckAccountRecords(a, static_cast<int>(YearOf(io.Today)));
    // Booking is stricter than ReadIntact: a single finding, even a wrong NR, refuses it, because
    // the new balances continue the last stored one.
    if (!found.Findings.empty())
        return Fail(io, a.File + ": die Pr\x81" "fung findet " + std::to_string(found.Findings.size()) +
                            " Fehler, nichts gebucht (finoza --check " + q.Words[0] + ")");
    if (a.Records.size() >= size_t{BookingCapacity})
        return Fail(io, a.File + ": das Konto ist voll (600 Buchungen), nichts gebucht");
    DebitPass pass = PlanFor(a, io.Today);
    // A plan cut short by the capacity is refused whole, whereas Status and Due show it and mark
    // it as full.
    if (pass.Full)
        return Fail(io, a.File + ": das Konto w\x84re danach voll (600 Buchungen), nichts gebucht");
    if (pass.Bookings.empty()) {
        io.Out << LocaleText("Nichts f\x84llig.") << "\n";
        return 0;
    }
    Real48 after = pass.Bookings.back().Record.KONTOSTAND;
    // Only the balance after the last booking is compared, and reaching the limit is enough to
    // refuse: with a limit of -1000.00, a balance of -1000.00 is refused and -999.99 is booked.
    if (after <= CreditLimit())
        return Fail(io, a.File + ": der Kontostand danach (" + Amount(after) + " DM) erreicht das Kreditlimit (" +
                            Amount(CreditLimit()) + " DM), nichts gebucht");
    SetDebitHooks({});
    // Up to here the plan exists only in pass, so each refusal above leaves it unbooked. Slots and
    // bookings are taken over from the same plan before the save, and the table is printed only
    // once the save has returned.
    AdoptDebitedSlots(pass.Slots, pass.SlotsRead);
    AppendDebitBookings(pass);
    SaveDebitedBookings();
    io.Out << "Gebucht:\n";
    DueTable(io, pass, "  ");
    return 0;
}

void PrintFindings(const Io& io, const CheckResult& r) {
    for (const std::string& f : r.Findings) io.Out << LocaleText(f) << "\n";
}

int Check(const Io& io, const Request& q) {
    CliAccount a;
    std::string message;
    LockGuard unlock;
    int exitCode = 0;
    if (q.Repair) {
        std::string file = ResolveName(AccountFileFromArgument(q.Words[0]));
        // Only a repair locks, since a plain check writes nothing. A missing file or a directory
        // skips the lock so that ReadCliAccount can give its own message, with exit code 2.
        if (FileExists(file) && !IsDirectory(file) && !Lock(io, file, exitCode)) return exitCode;
    }
    if (ReadCliAccount(q.Words[0], a, message) != 0) return Fail(io, message, 2);
    int year = static_cast<int>(YearOf(io.Today));
    CheckResult r = CheckAccountRecords(a, year);
    std::string dat = StandingOrderPartner(a.File);
    std::vector<uint8_t> slots;
    bool pending = PendingStandingOrders(a.File, slots);
    if (pending) {
        io.Out << LocaleText("Ein unterbrochener Einzug wird beim n\x84" "chsten \x99" "ffnen abgeschlossen.") << "\n";
    } else if (FileExists(dat)) {
        if (IoStatus st = ReadWholeFile(dat, slots); !st) return Fail(io, IoMessage(dat, st.code), 2);
    }
    // With an interrupted debiting, slots comes from PendingStandingOrders and the file on disk is
    // not read. Without either source the check is skipped, because empty slots would be reported
    // as a short file.
    if (pending || FileExists(dat)) CheckStandingOrderBytes(slots, r);
    io.Out << LocaleText(a.File) << ": " << a.Records.size() << LocaleText(" Datens\x84tze") << "\n";
    PrintFindings(io, r);
    if (q.Repair && (r.FirstBrokenChain != 0 || r.WrongNumbers)) {
        // Refused before anything is written: a sum over an unusable amount would spread the
        // damage to all later balances.
        if (r.UnusableAmounts)
            return Fail(io, "nicht repariert: \x81" "ber unbrauchbare Betr\x84ge l\x84\xe1t sich die Kette nicht rechnen");
        std::vector<uint8_t> repaired = RepairedAccountBytes(a, r);
        if (IoStatus st = ReplaceFile(a.File, repaired, SaveOptions{.KeepBackup = true, .ModeLike = {}}); !st)
            return Fail(io, IoMessage(a.File, st.code));
        KeepCurrentAsBackup(dat);          // the pair a restore brings back
        io.Out << "Repariert:";
        if (r.WrongNumbers) io.Out << LocaleText(" NR neu gez\x84hlt;");
        if (r.FirstBrokenChain) io.Out << " Kontostand ab Datensatz " << r.FirstBrokenChain << " neu berechnet;";
        io.Out << LocaleText(" die alte Fassung bleibt als Sicherung (finoza --restore ") << q.Words[0] << ").\n";
        std::string ignored;
        // The repaired file is read back and checked again, so the count and exit code below
        // describe what is left, such as a bad DATUM, which the repair does not touch. The
        // standing orders kept their contents, so slots is used again.
        ReadCliAccount(q.Words[0], a, ignored);
        CheckResult after = CheckAccountRecords(a, year);
        if (pending || FileExists(dat)) CheckStandingOrderBytes(slots, after);
        if (!after.Findings.empty()) io.Out << LocaleText("Bleibt:") << "\n";
        PrintFindings(io, after);
        r = after;
    } else if (q.Repair) {
        io.Out << LocaleText("Kette und Nummern sind in Ordnung, nichts geschrieben.") << "\n";
    }
    io.Out << (r.Findings.empty() ? std::string("Keine Befunde.")
                                  : std::to_string(r.Findings.size()) + (r.Findings.size() == 1 ? " Befund." : " Befunde."))
           << "\n";
    return r.Findings.empty() ? 0 : 1;
}

bool Number(const std::string& text, int& n) {
    // At most nine digits keep stoi inside the range of int; signs and blanks are refused as well.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    n = std::stoi(text);
    return true;
}

int Export(const Io& io, const Request& q) {
    int from = 1, to = 0;
    bool explicitTo = false;
    if (q.Von && (!Number(*q.Von, from) || from < 1)) return Usage(io, "--von erwartet eine Buchungsnummer ab 1");
    if (q.Bis) {
        if (!Number(*q.Bis, to) || to < 1) return Usage(io, "--bis erwartet eine Buchungsnummer ab 1");
        explicitTo = true;
    }
    if (explicitTo && to < from) return Usage(io, "--von liegt hinter --bis");
    CliAccount a;
    int exitCode = 0;
    if (!ReadIntact(io, q, a, exitCode)) return exitCode;
    int count = static_cast<int>(a.Records.size());
    // Without --bis the range ends at the last booking, and a --bis beyond it is cut: of 120
    // bookings, 100 to 500 becomes 100 to 120.
    if (!explicitTo || to > count) to = count;
    // With neither option an empty account is exported as the range 1 to 0. With one of them it is
    // refused, like any start beyond the last booking, such as 121 of 120.
    if ((q.Von || explicitTo) && from > count)
        return Fail(io, a.File + ": keine Buchung ab Nummer " + std::to_string(from) + " (" +
                            std::to_string(count) + " Buchungen)");
    ExportFormat format = q.ExportAs == "csv" ? ExportFormat::Csv
                          : q.ExportAs == "qif" ? ExportFormat::Qif
                                                : ExportFormat::Journal;
    std::string text = ExportBookings(a, format, from, to, static_cast<int>(YearOf(io.Today)));
    if (q.Words.size() < 2) {
        io.Out << text;
        return 0;
    }
    std::string target = NameFromArgument(q.Words[1]);
    if (IsDirectory(target)) return Fail(io, target + ": ist ein Verzeichnis");
    // ReplaceFile would put the list in place of the account or its standing orders, so both are
    // excluded as targets first.
    if (SameFile(target, a.File) || SameFile(target, StandingOrderPartner(a.File)))
        return Fail(io, target + ": die Liste braucht eine eigene Datei, nicht das Konto selbst");
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (IoStatus st = ReplaceFile(target, bytes); !st) return Fail(io, IoMessage(target, st.code));
    return 0;
}

int Restore(const Io& io, const Request& q) {
    std::string file = ResolveName(AccountFileFromArgument(q.Words[0]));
    if (IsDirectory(file)) return Fail(io, file + ": ist ein Verzeichnis, kein Konto");
    LockGuard unlock;
    int exitCode = 0;
    // A missing account is not locked; it can still be brought back from its backup.
    if (FileExists(file) && !Lock(io, file, exitCode)) return exitCode;
    std::string dat = StandingOrderPartner(file);
    bool konBackup = BackupExists(file), datBackup = BackupExists(dat);
    if (!konBackup && !datBackup)
        return Fail(io, file + ": keine Sicherung vorhanden (" + BackupName(file) + ")");
    // The account and its standing orders go back together, so due dates stay with bookings.
    for (const std::string& name : {file, dat}) {
        if (!BackupExists(name)) continue;
        io.Out << LocaleText(FileExists(name) ? "Tausche " + name + " gegen die Sicherung " + BackupName(name)
                                              : "Stelle " + name + " aus der Sicherung " + BackupName(name) + " her")
               << "\n";
        if (IoStatus st = RestoreBackup(name); !st) return Fail(io, IoMessage(name, st.code));
    }
    io.Out << LocaleText("Fertig; ein zweites finoza --restore ") << q.Words[0]
           << LocaleText(" macht es r\x81" "ckg\x84ngig.") << "\n";
    return 0;
}
}  // namespace

std::optional<int> RunCompanion(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err, PackedDate today) {
    bool any = false;
    for (const std::string& a : args) {
        if (a == "--") break;
        // --help or --version before a "--" hands the run back to the caller even beside a
        // command, so the scan must not stop at the first command it finds.
        if (a == "--help" || a == "-h" || a == "--version" || a == "-V") return std::nullopt;
        any = any || IsCommand(a) || IsCommandOption(a);
    }
    // nullopt tells the caller that the arguments name no command or command option; a number is
    // the exit code of a finished run.
    if (!any) return std::nullopt;
    Io io{out, err, today};
    Request q;
    if (std::string why = Parse(args, q); !why.empty()) return Usage(io, why);
    if (q.Command.empty()) return Usage(io, "diese Optionen gelten nur mit einem Befehl");
    if (q.Command == "--status") return Status(io, q);
    if (q.Command == "--due") return Due(io, q);
    if (q.Command == "--book-due") return BookDue(io, q);
    if (q.Command == "--check") return Check(io, q);
    if (q.Command == "--export") return Export(io, q);
    return Restore(io, q);
}

std::optional<int> RunCompanionCommand(const std::vector<std::string>& args) {
    // A run-time error (a save that fails half-way) has printed its report: exit 1.
    SetExitHook([](int code) { std::exit(code == 0 ? 0 : 1); });
    std::optional<int> code = RunCompanion(args, std::cout, std::cerr, SystemToday());
    std::cout.flush();
    // After nullopt the caller goes on with its own run, so the hook must not stay set.
    SetExitHook(nullptr);
    return code;
}

std::string CompanionHelp() {
    // This text is UTF-8, unlike the cp437 messages above, so it goes to Utf8ToLocale directly;
    // LocaleText would misread its bytes as cp437.
    return Utf8ToLocale(
        "\nBefehle ohne Bildschirm (KONTO wie oben):\n"
        "  --status KONTO [--format=tsv]   Buchungen, freie Pl\u00e4tze, Kontostand, Kreditlimit\n"
        "                                  und was heute f\u00e4llig ist\n"
        "  --due KONTO [--bis TT.MM.JJJJ]  was der Einzug bis heute (bis zum Datum) buchen w\u00fcrde;\n"
        "                                  schreibt nichts\n"
        "  --book-due KONTO                bucht das F\u00e4llige wie das \u00d6ffnen zum Einlesen\n"
        "  --check KONTO [--repair]        pr\u00fcft Datei, Nummern, Daten, Betr\u00e4ge, Kette und\n"
        "                                  Dauerauftr\u00e4ge; --repair rechnet Kette und Nummern neu\n"
        "  --export csv|qif|journal KONTO [DATEI] [--von N] [--bis M]\n"
        "                                  Buchungen f\u00fcr andere Programme (ohne DATEI: Ausgabe)\n"
        "  --restore KONTO                 tauscht Konto und Sicherung (zweimal: wie vorher)\n"
        "Beispiel: finoza --book-due Beispiel   (bucht in BEISPIEL.KON)\n"
        "Ende mit 0: erledigt; 1: abgelehnt, Befunde, Konto nicht lesbar; 2: falscher Aufruf\n"
        "(bei --check auch: Konto nicht lesbar). --format=tsv: je Zeile ein Satz, die Art vorn.\n");
}
