// --import: bank statements booked into the account under its lock, what was booked before
// left out, the bank's balances compared with the book's.
#include <algorithm>
#include <cmath>
#include <iostream>
#include "account/account_file.h"
#include "account/account_pair.h"
#include "account/booking_table.h"
#include "account/import_list.h"
#include "account/import_preview.h"
#include "account/statement_booking.h"
#include "cli/check.h"
#include "cli/companion_steps.h"
#include "import/statement.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace companion {

namespace {
// Rounds to the nearest cent, so balances are compared as whole numbers and not as fractions that
// may differ in the last bits.
int64_t CentsOf(Real48 v) { return std::llround(v.Value() * 100.0); }

std::string Money(int64_t cents) { return AmountComma(Real48::FromCents(cents)); }

// The statement's own account as stored: IBAN, else BLZ/Konto; capitals and digits only.
std::string OwnAccount(const Statement& s) {
    // Drops blanks, dots and dashes so that different spellings compare equal: "de12 3456" becomes
    // "DE123456".
    auto clean = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 'a' + 'A');
            else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
        }
        return out;
    };
    // The IBAN wins over BLZ and Konto when a statement has both. 34 characters is the longest an
    // IBAN may be.
    if (!s.Iban.empty()) return clean(s.Iban).substr(0, 34);
    std::string blz = clean(s.Blz), konto = clean(s.AccountNumber);
    if (blz.empty()) return konto.substr(0, 34);
    // A BLZ alone names a bank and no account, so it counts as no account at all. A Konto without
    // a BLZ is still used.
    if (konto.empty()) return "";
    return (blz + "/" + konto).substr(0, 34);
}

std::string WithoutLeadingZeros(const std::string& digits) {
    size_t at = digits.find_first_not_of('0');
    // Text of zeros only, and empty text too, becomes "0", so the result is not empty.
    return at == std::string::npos ? "0" : digits.substr(at);
}

// The same account written twice: equal, or a German IBAN and the BLZ/Konto it is made of.
bool SameAccount(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // A German IBAN is DE, two check digits, eight digits of BLZ and ten of Konto, 22 in all.
    // DE00123456780000012345 therefore matches 12345678/12345, the zeros in front of the Konto
    // being ignored. The check digits are not compared.
    auto parts = [](const std::string& iban, const std::string& other) {
        size_t slash = other.find('/');
        if (iban.size() != 22 || iban.rfind("DE", 0) != 0 || slash == std::string::npos) return false;
        return iban.substr(4, 8) == other.substr(0, slash) &&
               WithoutLeadingZeros(iban.substr(12)) == WithoutLeadingZeros(other.substr(slash + 1));
    };
    // Tried both ways round, as either side may be the IBAN.
    return parts(a, b) || parts(b, a);
}

std::string MappingFileOf(const std::string& accountFile) {
    // Cuts three characters and keeps the dot, so "GIRO.KON" leads to "GIRO.IMPORT".
    std::string base = accountFile.substr(0, accountFile.size() - std::min<size_t>(3, accountFile.size()));
    return ResolveName(base + "IMPORT");
}

struct Files {
    // The rows of the import point at these elements (ImportRow::From), so the vector must not be
    // sorted or grown once PlanImport has run.
    std::vector<Statement> Statements;
    std::vector<std::string> PassedOver;
};

// Stops at the first file that cannot be used and sets exitCode; `files` may then hold part of the
// statements, and the caller must not go on with it.
bool ReadFiles(const Io& io, const Request& q, const std::string& accountFile, Files& files, int& exitCode) {
    ImportMapping mapping;
    std::string mapFile = MappingFileOf(accountFile);
    // The mapping is optional: without the file the default one is used. A file that is there but
    // cannot be read or parsed stops the import.
    if (FileExists(mapFile)) {
        std::vector<uint8_t> bytes;
        if (IoStatus st = ReadWholeFile(mapFile, bytes); !st) {
            exitCode = Fail(io, IoMessage(mapFile, st.code));
            return false;
        }
        MappingResult m = ParseImportMapping({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (!m.Error.empty()) {
            exitCode = Fail(io, mapFile + ": " + m.Error);
            return false;
        }
        mapping = m.Mapping;
    }
    // A refusal of a CSV points to the file where the columns can be placed, there or not.
    mapping.FileName = mapFile;
    // Starts at 1 because the first word is the account; the others are the statement files.
    for (size_t i = 1; i < q.Words.size(); ++i) {
        std::string name = NameFromArgument(q.Words[i]);
        uint64_t size = 0;
        if (IsDirectory(name)) {
            exitCode = Fail(io, name + ": ist ein Verzeichnis, kein Kontoauszug");
            return false;
        }
        if (IoStatus st = FileSize(name, size); !st) {
            exitCode = Fail(io, IoMessage(name, st.code));
            return false;
        }
        // Tested on the size alone, so an oversized file is refused before it is loaded into
        // memory. The shift by 20 turns bytes into megabytes for the message.
        if (size > MaxStatementFileBytes) {
            exitCode = Fail(io, name + ": ist gr\x94\xe1" "er als " + std::to_string(MaxStatementFileBytes >> 20) +
                                    " MB, kein Kontoauszug");
            return false;
        }
        std::vector<uint8_t> bytes;
        if (IoStatus st = ReadWholeFile(name, bytes); !st) {
            exitCode = Fail(io, IoMessage(name, st.code));
            return false;
        }
        ImportResult r = ReadStatements({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name, mapping);
        if (!r) {
            exitCode = Fail(io, r.Error + "; nichts gebucht");
            return false;
        }
        // One file may hold several statements; they are moved into one common list, and the names
        // of parts passed over are kept for a message.
        for (Statement& s : r.Statements) files.Statements.push_back(std::move(s));
        for (std::string& p : r.PassedOver) files.PassedOver.push_back(std::move(p));
    }
    return true;
}

// Where a statement starts: its first entry's date, without entries its balances' dates.
PackedDate StartOf(const Statement& s) {
    // A date of 0 stands for none here.
    PackedDate first = 0;
    for (const StatementEntry& e : s.Entries) {
        // The value date steps in only where the booking date is missing.
        PackedDate d = e.BookingDate != 0 ? e.BookingDate : e.ValueDate;
        // Takes the earliest date and not the first in the list, so the order of the entries
        // within a statement does not matter.
        if (d != 0 && (first == 0 || d < first)) first = d;
    }
    if (first != 0) return first;
    // Without a date in the opening balance the closing one is used. If that is 0 too, the
    // statement sorts to the front.
    return s.Opening.Present && s.Opening.Date != 0 ? s.Opening.Date : s.Closing.Date;
}

// Oldest first, whatever order the files were named in (a shell's "feb.xml jan.xml") or a ZIP
// holds them: the bookings follow one another in the book, and the last closing balance is the
// book's.
void InDateOrder(std::vector<Statement>& statements) {
    // Stable, so statements that start on the same day stay in the order in which they were read.
    std::stable_sort(statements.begin(), statements.end(),
                     [](const Statement& a, const Statement& b) { return StartOf(a) < StartOf(b); });
}

// The one account the statements name, "" when none names one; refused when they name two.
bool StatementsAccount(const Io& io, const Files& files, std::string& account, int& exitCode) {
    account.clear();
    for (const Statement& s : files.Statements) {
        std::string own = OwnAccount(s);
        // A statement that names no account is passed over and does not conflict with the others.
        if (own.empty()) continue;
        if (!account.empty() && !SameAccount(account, own)) {
            exitCode = Fail(io, "die Ausz\x81ge sind von zwei Konten (" + account + " und " + own + "), nichts gebucht");
            return false;
        }
        // The first spelling found is kept, and this is the text that is later stored with the
        // account.
        if (account.empty()) account = own;
    }
    return true;
}

bool Confirmed(const Io& io, const std::string& question) {
    // Flushed because the prompt has no line end and would otherwise perhaps not show before the
    // program waits for input.
    io.Out << LocaleText(question) << " (j/n) " << std::flush;
    std::string answer;
    // End of input counts as a no.
    if (!std::getline(std::cin, answer)) return false;
    // Only the first letter is looked at, so "ja" and "yes" count as a yes; a bare Enter is a no.
    return !answer.empty() && (answer[0] == 'j' || answer[0] == 'J' || answer[0] == 'y' || answer[0] == 'Y');
}

void PrintRows(const Io& io, const std::vector<ImportRow>& rows) {
    io.Out << "  Datum     " << Pad(LocaleText("Verwendungszweck"), 26) << "    Betrag  Zustand\n";
    for (const ImportRow& r : rows) {
        // A plus marks the rows that are ticked for booking; the others are listed with their
        // state, so the reader sees why they were left out.
        io.Out << (r.Ticked ? "+ " : "  ") << FormatDatum(ShortString<6>(r.Datum)) << "  "
               << Pad(LocaleText(r.Text), 26) << Right(Money(r.Entry.Cents), 10) << "  " << LocaleText(StateText(r)) << "\n";
    }
}

// Statements write the mark as ISO 4217 does, DEM; the book as DM.
std::string BookCurrency(const std::string& iso) { return iso == "DEM" ? "DM" : iso; }

// The currency a statement is in that is not the account's, "" when none is. A statement that
// names none (a bank CSV without the column) is in euro when it books from 2002 on.
std::string ForeignCurrency(const Files& files, const std::string& own) {
    // Goes by statement and returns at the first currency that differs from the account's, which
    // is enough to refuse the whole import.
    for (const Statement& s : files.Statements) {
        std::string named = BookCurrency(s.Currency);
        bool euroDays = false;
        for (const StatementEntry& e : s.Entries) {
            std::string currency = BookCurrency(e.Currency);
            if (!currency.empty() && currency != own) return currency;
            // An entry's currency stands in for that of a statement that names none. At this point
            // it is either empty or the account's own.
            if (named.empty()) named = currency;
            // For an entry dated 2004 without a currency this makes a DM account report "EUR";
            // with entries from 1999 alone the statement passes as having no foreign currency.
            euroDays = euroDays || YearOf(e.BookingDate != 0 ? e.BookingDate : e.ValueDate) >= 2002;
        }
        if (named.empty() && euroDays) named = "EUR";
        if (!named.empty() && named != own) return named;
    }
    return "";
}

// Each statement none of whose entries was seen before continues the book: its opening balance
// should be the book's balance before it, without the bookings (typed by hand, or debited)
// that its entries are suspected to be. Says where it is not; gives the first such note for
// the preview.
std::string OpeningBalances(const Io& io, const Files& files, const std::vector<ImportRow>& rows, int64_t balance,
                            const std::string& currency) {
    std::string first;
    for (const Statement& s : files.Statements) {
        // Turns false with the first entry already seen. Such a statement overlaps the book, so
        // its opening balance belongs to an earlier point and is not compared.
        bool continues = true;
        // `moves` is what this statement will add to the book, `inBook` what the book is thought
        // to hold of it already.
        int64_t moves = 0, inBook = 0;
        for (const ImportRow& r : rows)
            if (r.From == &s) {
                continues = continues && r.State != EntryState::Seen;
                if (r.Ticked) moves += r.Entry.Cents;
                if (r.State == EntryState::InBook) inBook += r.Entry.Cents;
            }
        // Takes the suspected bookings back out. With 500,00 in the book and an expense of 20,00
        // already typed in, 500,00 - (-20,00) = 520,00 is what the statement should open with.
        int64_t before = balance - inBook;
        if (s.Opening.Present && continues && s.Opening.Cents != before) {
            io.Out << LocaleText("Achtung: " + s.Source + " beginnt mit " + Money(s.Opening.Cents) + " " + currency +
                                 ", das Buch steht davor auf " + Money(before) + " " + currency + ".")
                   << "\n";
            // The preview has room for one note, so the first is kept; the others are only
            // printed.
            if (first.empty())
                first = "Achtung: Anfangssaldo " + Money(s.Opening.Cents) + ", das Buch davor " + Money(before);
        }
        // Carries the balance on to the next statement, also when this one was not compared. A
        // book at 500,00 with 100,00 ticked is expected to open the next at 600,00, which holds
        // only if the statements are in date order.
        balance += moves;
    }
    return first;
}

// The full-screen preview on the terminal, given back before anything is printed.
bool Preview(const Io& io, std::vector<ImportRow>& rows, const CliAccount& a, const std::string& note, bool& book,
             int& exitCode) {
    std::string error;
    Backend* terminal = StartTerminal(error);
    // Without a usable terminal the import ends here with a pointer to --yes, so nothing is booked
    // that was not shown.
    if (!terminal) {
        exitCode = Fail(io, Utf8ToCp437(error) + " (ohne Vorschau: --yes)");
        return false;
    }
    // The number of free places goes in with the rows, and the user's ticks come back in `rows`.
    // The return value of Preview only says that the screen worked; `book` holds the decision.
    book = RunImportPreview(rows, a.File, BookingCapacity - static_cast<int>(a.Records.size()), note);
    terminal->Shutdown();
    return true;
}
}  // namespace

// Reads and checks first, then lets the user choose, and changes the booking table only after
// that. SaveImport near the end is the call that stores the new bookings, so the refusals before
// it can truthfully say that nothing was booked.
int Import(const Io& io, const Request& q) {
    CliAccount a;
    std::string message;
    int exitCode = 0;
    // Declared before the account is read, so it also covers the time the user spends in the
    // preview. The book cannot be planned on one state and saved over another by a program that
    // respects the lock.
    LockGuard unlock;
    if (!ReadForBooking(io, q, a, !q.DryRun, exitCode)) return exitCode;
    ImportList list;
    if (!ReadImportList(a.File, a.Bytes, list, message)) return Fail(io, message);

    Files files;
    if (!ReadFiles(io, q, a.File, files, exitCode)) return exitCode;
    // Has to come before PlanImport: sorting moves the statements, and the rows made there keep
    // pointers to them.
    InDateOrder(files.Statements);
    for (const std::string& p : files.PassedOver) io.Out << LocaleText(p + ": kein Kontoauszug, \x81" "bergangen") << "\n";
    std::string statementAccount;
    if (!StatementsAccount(io, files, statementAccount, exitCode)) return exitCode;
    // The bank account belonging to this book is kept in slot 1; empty means that none has been
    // stored yet.
    std::string stored = StatementAccount(StandingOrder(1));
    bool bindAccount = false;
    // Compared only when both sides name an account. A statement without one goes through
    // unchecked.
    if (!statementAccount.empty() && !stored.empty() && !SameAccount(stored, statementAccount))
        return Fail(io, "der Auszug ist vom Konto " + statementAccount + ", " + a.File + " f\x81hrt das Konto " +
                            stored + "; nichts gebucht");
    // The first import ties the book to a bank account, and that needs consent: --yes or an answer
    // at the terminal. A dry run only says what would be stored, and without a terminal the import
    // is refused.
    if (!statementAccount.empty() && stored.empty()) {
        std::string question = "Die Ausz\x81ge sind vom Konto " + statementAccount + ". Geh\x94rt es zu " + a.File + "?";
        if (q.DryRun) {
            io.Out << LocaleText("Beim Buchen w\x81rde " + statementAccount + " als Konto von " + a.File +
                                 " gespeichert.") << "\n";
        } else if (q.Yes || (io.Terminal && Confirmed(io, question))) {
            // Only noted here. The account is put into slot 1 together with the bookings, so a run
            // that books nothing leaves it unstored.
            bindAccount = true;
        } else {
            return Fail(io, io.Terminal ? std::string("nichts gebucht")
                                        : "die Ausz\x81ge sind vom Konto " + statementAccount + "; beim ersten Einlesen "
                                          "mit --yes best\x84tigen, dass es zu " + a.File + " geh\x94rt; nichts gebucht");
        }
    }
    std::string own = AccountCurrency(StandingOrder(1));
    // Refused before the rows are planned, since cents of one currency would be added to a balance
    // in the other. The hint offers the conversion only from DM to EUR, the one direction that
    // exists.
    if (std::string other = ForeignCurrency(files, own); !other.empty()) {
        // Only the ways that exist: a book is kept in EUR or DM.
        std::string way = own == "DM" && other == "EUR"
                              ? "erst umstellen (von DM auf Euro: finoza --convert-euro " + q.Words[0] +
                                    ", oder nur die W\x84hrung: finoza --currency EUR " + q.Words[0] + ")"
                          : other == "EUR" || other == "DM"
                              ? "wird das Konto in " + other + " gef\x81hrt: finoza --currency " + other + " " + q.Words[0]
                              : "ein Konto f\x81hrt Finoza in EUR oder DM";
        return Fail(io, a.File + " f\x81hrt " + own + ", der Auszug " + other + "; " + way + "; nichts gebucht");
    }

    std::vector<ImportRow> rows = PlanImport(files.Statements, a.Records, list, SlotTable());
    // Fills the shared booking table, which LastBalance() reads in the next line and
    // AppendBookings extends further down.
    LoadBookingsFrom(a.Bytes);
    std::string openingNote = OpeningBalances(io, files, rows, CentsOf(LastBalance()), own);
    // With --yes, in a dry run, without a terminal or without rows the ticks set by PlanImport
    // stand as they are.
    if (io.Terminal && !q.Yes && !q.DryRun && !rows.empty()) {
        bool book = false;
        if (!Preview(io, rows, a, openingNote, book, exitCode)) return exitCode;
        if (!book) {
            io.Out << LocaleText("Nichts gebucht.") << "\n";
            return 0;
        }
    }
    // Counted after the preview, because the user may have changed the ticks there.
    int booking = 0, seen = 0, skipped = 0;
    for (const ImportRow& r : rows) {
        // The tick is asked first, so an entry seen before that is ticked all the same counts as a
        // booking.
        if (r.Ticked) ++booking;
        else if (r.State == EntryState::Seen) ++seen;
        else ++skipped;
    }
    int room = BookingCapacity - static_cast<int>(a.Records.size());
    // All or nothing: with 590 of 600 places taken, 11 ticked rows are refused as a whole and not
    // booked up to the tenth.
    if (booking > room)
        return Fail(io, "das Konto h\x84tte danach mehr als 600 Buchungen: " + std::to_string(booking) +
                            " neue, Platz f\x81r " + std::to_string(room) +
                            "; nichts gebucht (ein Folgekonto: finoza --follow-on " + q.Words[0] + ")");

    if (q.DryRun) {
        io.Out << LocaleText("Probelauf, nichts geschrieben:") << "\n";
        PrintRows(io, rows);
    }
    // The balance the book would have with the ticked rows, which a dry run reports. After real
    // bookings it is replaced by the balance read from the table.
    int64_t balance = CentsOf(LastBalance());
    for (const ImportRow& r : rows)
        if (r.Ticked) balance += r.Entry.Cents;
    std::vector<PlannedBooking> planned = BookingsOf(rows);
    if (!q.DryRun && !planned.empty()) {
        // Works on the table in memory. The new file contents are built from that table right
        // after it, so the order cannot be changed.
        AppendBookings(planned);
        balance = CentsOf(LastBalance());
        // `slotBytes` stays empty unless the bank account is being stored; the standing orders
        // then have no new contents to save.
        std::vector<uint8_t> after = SavedFileBytes(a.Bytes, false), slotBytes;
        if (bindAccount) {
            SetStatementAccount(StandingOrder(1), statementAccount);
            if (IoStatus st = StandingOrderFileBytes(slotBytes); !st)
                return Fail(io, IoMessage(StandingOrderPartner(a.File), st.code));
        }
        std::string failed;
        // Refused before anything is written, naming the file that cannot be.
        if (IoStatus st = CheckPairWritable(AccountFilesOf(a.File), true, bindAccount, failed); !st)
            return Fail(io, IoMessage(failed, st.code) + "; nichts gebucht");
        // The list of seen entries is saved in the same call as the bookings. Bookings without
        // their list entries would be offered as new when the same statement is read again.
        if (IoStatus st = SaveImport(a.File, after, slotBytes, list, ListAfter(list, rows), failed); !st)
            return Fail(io, IoMessage(failed, st.code) + "; nichts gebucht");
        if (bindAccount) io.Out << LocaleText(statementAccount + " ist als Konto von " + a.File + " gespeichert.") << "\n";
        PrintRows(io, rows);
    }

    std::string summary = std::string(q.DryRun ? "W\x81rde buchen: " : "Gebucht: ") + std::to_string(booking) +
                          ", schon gesehen: " + std::to_string(seen) + ", \x81" "bersprungen: " + std::to_string(skipped);
    int pending = 0;
    // Entries the bank had only announced were left out when the file was read. They are not among
    // the rows, so they are counted from the statements.
    for (const Statement& s : files.Statements) pending += s.PendingSkipped;
    if (pending > 0) summary += " (und " + std::to_string(pending) + " vorgemerkte, noch nicht gebuchte)";
    const Statement* last = nullptr;
    // Takes the closing balance with the latest date; with equal dates the later statement in the
    // sorted list wins.
    for (const Statement& s : files.Statements)
        if (s.Closing.Present && (!last || s.Closing.Date >= last->Closing.Date)) last = &s;
    if (last) {
        // A difference is reported and changes nothing: the bookings stay as saved and the exit
        // code is still 0.
        summary += last->Closing.Cents == balance ? "; Kontostand " + Money(balance) + " " + own + " wie im Auszug"
                                                  : "; Kontostand " + Money(balance) + " " + own + ", der Auszug sagt " +
                                                        Money(last->Closing.Cents) + " " + own +
                                                        // an older statement read again ends before the book
                                                        (last->Closing.Date != 0 ? " am " + FormatDate(last->Closing.Date) : "");
    } else {
        summary += "; Kontostand " + Money(balance) + " " + own + " (der Auszug nennt keinen)";
    }
    io.Out << LocaleText(summary + ".") << "\n";
    return 0;
}

}  // namespace companion
