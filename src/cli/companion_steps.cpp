/*
 * Holds the steps the commands are built from: reading and checking an account, locking it,
 * loading its standing orders, planning the debiting and printing the result. A step that can
 * refuse prints its message through Fail, sets exitCode and returns false, so the caller only has
 * to pass the code on. Commands that write read the account once to learn its file name, take the
 * lock, and read again, since the contents may have changed before the lock was held. The booking
 * table and the standing-order table are shared state: ReadSlots must have filled the slots before
 * PlanFor uses them.
 */
#include "cli/companion_steps.h"
#include <cstdio>
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/account_pair.h"
#include "account/booking_table.h"
#include "cli/check.h"
#include "platform/files.h"

namespace companion {

const char* const UsageText =
    "Aufruf: finoza --status KONTO [--format=tsv]\n"
    "        finoza --due KONTO [--bis TT.MM.JJJJ] [--format=tsv]\n"
    "        finoza --book-due KONTO\n"
    "        finoza --check KONTO [--repair]\n"
    "        finoza --export csv|qif|journal KONTO [DATEI] [--von N] [--bis M]\n"
    "        finoza --restore KONTO\n"
    "        finoza --currency EUR|DM KONTO\n"
    "        finoza --convert-euro KONTO\n"
    "        finoza --follow-on ALT NEU\n"
    "        finoza --import KONTO DATEI... [--yes] [--dry-run]\n"
    "Mehr mit finoza --help.\n";

// `why` is written as it stands, so its umlauts must already be in the locale's encoding; Parse
// converts them with LocaleText. Fail does that conversion itself.
int Usage(const Io& io, const std::string& why) {
    io.Err << "finoza: " << why << "\n" << UsageText;
    return 2;
}

int Fail(const Io& io, const std::string& cp437Message, int code) {
    io.Err << "finoza: " << LocaleText(cp437Message) << "\n";
    return code;
}

bool ReadIntact(const Io& io, const Request& q, CliAccount& a, int& exitCode) {
    std::string message;
    if (ReadCliAccount(q.Words[0], a, message) != 0) {
        // The error number goes into the message only. An ambiguous name gives 2 from
        // ReadCliAccount, yet the exit code is Fail's default 1, because 2 stands for a wrong
        // call.
        exitCode = Fail(io, message);
        return false;
    }
    CheckResult r = CheckAccountRecords(a, static_cast<int>(YearOf(io.Today)));
    // Only these two conditions refuse the account here; a broken chain or wrong numbers pass, and
    // ReadForBooking turns those away itself.
    if (a.TrailingBytes != 0 || r.UnusableAmounts) {
        exitCode = Fail(io, a.File + " ist besch\x84" "digt (Genaueres: finoza --check " + q.Words[0] + ")");
        return false;
    }
    return true;
}

bool ReadForBooking(const Io& io, const Request& q, CliAccount& a, bool write, int& exitCode) {
    std::string message;
    if (ReadCliAccount(q.Words[0], a, message) != 0) {
        exitCode = Fail(io, message);
        return false;
    }
    // Taking the lock settles what a kill cut short.
    if (write) {
        // From here on a refusal returns with the lock still held; the caller's LockGuard releases
        // it.
        if (!Lock(io, a.File, exitCode)) return false;
        if (IoStatus st = OpenAccountFile(a.File); !st) {
            exitCode = Fail(io, IoMessage(a.File, st.code));
            return false;
        }
    }
    // What the lock now protects, read again.
    bool slotsExist = false;
    if (!ReadIntact(io, q, a, exitCode) || !ReadSlots(io, a, slotsExist, exitCode)) return false;
    // Checked once more because ReadIntact keeps its result to itself and lets lesser findings
    // through. Booking needs a list of findings that is empty.
    CheckResult found = CheckAccountRecords(a, static_cast<int>(YearOf(io.Today)));
    if (found.Findings.empty()) return true;
    exitCode = RefuseFindings(io, q.Words[0], a, found, "nichts gebucht");
    return false;
}

namespace {
// Refuses an account whose standing-order file cannot be told for sure.
bool SlotFileKnown(const Io& io, const CliAccount& a, int& exitCode) {
    // Asked before the partner file is touched, so that the slots of another account are not
    // loaded or rewritten.
    if (StandingOrdersAmbiguous(a.File)) {
        exitCode = Fail(io, a.File + ": mehrere Dauerauftragsdateien passen dazu, keine in gleicher Schreibweise");
        return false;
    }
    if (StandingOrdersOfATwin(a.File)) {
        exitCode = Fail(io, a.File + ": die passende Dauerauftragsdatei geh\x94rt einem anderen Konto");
        return false;
    }
    return true;
}
}  // namespace

bool ReadSlots(const Io& io, const CliAccount& a, bool& exists, int& exitCode) {
    if (!SlotFileKnown(io, a, exitCode)) return false;
    IoStatus st = LoadStandingOrderFile(a.File);
    // Code 2 means there is no file. That is a success with `exists` false, while other errors
    // refuse the command.
    exists = st.code != 2;
    if (st || st.code == 2) return true;
    std::string dat = StandingOrderPartner(a.File);
    exitCode = Fail(io, st.code == 100 ? dat + " ist k\x81rzer als 30 Eintr\x84ge" : IoMessage(dat, st.code));
    return false;
}

std::array<StandingOrderEntry, StandingOrderSlots> SlotTable() {
    std::array<StandingOrderEntry, StandingOrderSlots> slots;
    // Slots are numbered from 1 and the array from 0: slot 1 lands at index 0, slot 30 at index
    // 29.
    for (int k = 1; k <= StandingOrderSlots; ++k) slots[static_cast<size_t>(k - 1)] = StandingOrder(k);
    return slots;
}

DebitPass PlanFor(const CliAccount& a, PackedDate until) {
    // Must come first: BookingCount and LastBalance read the table this call fills. It replaces
    // whatever account was loaded there before.
    LoadBookingsFrom(a.Bytes);
    return PlanDebitPass(SlotTable(), BookingCount(), LastBalance(), DayNumber(until));
}

std::string Pad(const std::string& utf8, size_t width) {
    size_t chars = 0;
    // Counts characters, not bytes, by leaving out UTF-8 continuation bytes (binary 10xxxxxx).
    // "Währung" has 8 bytes but 7 characters, so a width of 10 adds 3 spaces.
    for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
    return utf8 + std::string(chars < width ? width - chars : 0, ' ');
}

std::string Right(const std::string& text, size_t width) {
    // The comparison keeps the unsigned subtraction from wrapping when the text is wider than the
    // column; such a text is printed in full.
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string FullDate(PackedDate d) {
    char buf[16];
    // The remainders hold each part to its digits, so the text is always 10 characters and fits
    // the buffer with its end mark.
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04u", DayOf(d) % 100, MonthOf(d) % 100, YearOf(d) % 10000);
    return buf;
}

void DueTable(const Io& io, const DebitPass& pass, const std::string& indent) {
    // The heading is 12, 26, 11, 12 and 12 characters wide, matching the widths in the rows below;
    // change both together.
    io.Out << indent << "Datum       " << Pad(LocaleText("Verwendungszweck"), 26) << "  Einnahmen    Ausgaben  Kontostand\n";
    for (const DueBooking& b : pass.Bookings) {
        const BookingRecord& r = b.Record;
        io.Out << indent << b.Wann << "  " << Pad(LocaleText(r.VERWENDUNGSZWECK.Text()), 26) << Right(Amount(r.EINNAHMEN), 11)
               << Right(Amount(r.AUSGABEN), 12) << Right(Amount(r.KONTOSTAND), 12) << "\n";
    }
}

void DueTsv(const Io& io, const DebitPass& pass) {
    for (const DueBooking& b : pass.Bookings) {
        const BookingRecord& r = b.Record;
        // Names go out in UTF-8 whatever the locale, so a program reading the rows need not know
        // it. The first field tells the kinds of row apart.
        io.Out << "faellig\t" << b.Slot << "\t" << b.Wann << "\t" << Utf8Text(r.VERWENDUNGSZWECK.Text()) << "\t"
               << Amount(r.EINNAHMEN) << "\t" << Amount(r.AUSGABEN) << "\t" << Amount(r.KONTOSTAND) << "\n";
    }
    if (pass.Full) io.Out << "voll\t" << BookingCapacity << "\n";
}

// The 600 is written out here, whereas DueTsv prints BookingCapacity; a change of the constant
// does not reach this text.
const char* const FullNote = "Das Konto w\x84re danach voll (600 Buchungen): der Einzug endet dort.";

bool Lock(const Io& io, const std::string& file, int& exitCode) {
    std::string failed;
    IoStatus st = LockAccount(file, failed);
    // Looked at first, because a name in `failed` means that st.code belongs to that file and not
    // to the account.
    if (!failed.empty()) {
        exitCode = Fail(io, "ein unterbrochenes Speichern l\x84\xe1t sich nicht beenden: " + IoMessage(failed, st.code));
        return false;
    }
    if (st.code == FileInUseCode) {
        exitCode = Fail(io, file + ": " + AccountInUseLine1 + " " + AccountInUseLine2);
        return false;
    }
    // Code 2 is let through as success; the callers read the account again afterwards and report
    // what they find.
    if (!st && st.code != 2) {
        exitCode = Fail(io, IoMessage(file, st.code));
        return false;
    }
    return true;
}

// Runs on every return from the scope holding the guard, also when Lock has refused.
LockGuard::~LockGuard() { UnlockAccount(); }

bool ReadForRewrite(const Io& io, const std::string& word, Rewrite& r, int& exitCode) {
    CliAccount& a = r.Account;
    std::vector<uint8_t>& slotBytes = r.Slots;
    CheckResult& found = r.Found;
    std::string message;
    if (ReadCliAccount(word, a, message) != 0) {
        exitCode = Fail(io, message);
        return false;
    }
    // The lock settles what a kill cut short; what it protects is read again.
    if (!Lock(io, a.File, exitCode)) return false;
    if (ReadCliAccount(word, a, message) != 0) {
        exitCode = Fail(io, message);
        return false;
    }
    // Findings do not refuse the account here, unlike in ReadForBooking; they are left in r.Found
    // for the caller to judge.
    found = CheckAccountRecords(a, static_cast<int>(YearOf(io.Today)));
    if (!SlotFileKnown(io, a, exitCode)) return false;
    std::string dat = StandingOrderPartner(a.File);
    if (!FileExists(dat)) {
        slotBytes = EmptyStandingOrderFileBytes();
        return true;
    }
    // A directory gets code 5 without a read, the same number ReadCliAccount gives for one.
    IoStatus st = IsDirectory(dat) ? IoStatus{5} : ReadWholeFile(dat, slotBytes);
    if (!st) {
        exitCode = Fail(io, IoMessage(dat, st.code));
        return false;
    }
    CheckStandingOrderBytes(slotBytes, found);
    // Only a file too short for all slots is refused; bytes beyond them stay in r.Slots.
    if (slotBytes.size() < size_t{StandingOrderSlots} * StandingOrderRecordSize) {
        exitCode = Fail(io, dat + " ist k\x81rzer als 30 Eintr\x84ge");
        return false;
    }
    return true;
}

int RefuseFindings(const Io& io, const std::string& word, const CliAccount& a, const CheckResult& found,
                   const std::string& what) {
    // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
    // and the "f" of "fung" is one.
    return Fail(io, a.File + ": die Pr\x81" "fung findet " + std::to_string(found.Findings.size()) + " Fehler, " +
                        what + " (finoza --check " + word + ")");
}

}  // namespace companion
