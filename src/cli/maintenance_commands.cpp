// --check [--repair] and --restore: the account's files examined, mended and exchanged.
#include <cstdio>
#include "account/account_file.h"
#include "account/account_pair.h"
#include "account/booking_record.h"
#include "account/follow_on.h"
#include "account/import_list.h"
#include "cli/check.h"
#include "cli/companion_steps.h"
#include "platform/files.h"

namespace companion {

namespace {
// Findings go through LocaleText one per line, in the order the checks appended them.
void PrintFindings(const Io& io, const CheckResult& r) {
    for (const std::string& f : r.Findings) io.Out << LocaleText(f) << "\n";
}

// The currency of a state: its standing-order file's slot 1 (DM without one).
std::string CurrencyOf(const std::string& slotFile) {
    // Only the first record is read. A file that is absent, unreadable or shorter than one record
    // counts as having no slot 1, so the default entry decides the currency.
    std::vector<uint8_t> bytes;
    if (!FileExists(slotFile) || !ReadFileRange(slotFile, 0, StandingOrderRecordSize, bytes) ||
        bytes.size() < size_t{StandingOrderRecordSize})
        return AccountCurrency(StandingOrderEntry{});
    return AccountCurrency(DecodeStandingOrder(bytes.data()));
}

// "vom 15.04.1995 10:22: 12 Buchungen, Kontostand 1234.50 DM"
std::string StateOf(const std::string& file, const std::string& slotFile, bool withTime) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes)) return "nicht lesbar";
    std::string text;
    DateTime when;
    // A modification time that cannot be read only drops the "vom ..." part; count and balance
    // still follow.
    if (withTime && FileModified(file, when)) {
        char buf[40];
        // The remainders hold the numbers to their printed width, so "vom 15.04.1995 10:22: " with
        // its 22 characters and terminator fits in buf.
        std::snprintf(buf, sizeof buf, "vom %02d.%02d.%04d %02d:%02d: ", when.Day % 100, when.Month % 100,
                      when.Year % 10000, when.Hour % 100, when.Minute % 100);
        text = buf;
    }
    // Integer division leaves a partial record at the end out of the count. With 12 whole records
    // the balance comes from the one at offset 11 * BookingRecordSize; with none, the default
    // Real48 is shown and the index count - 1 is never formed.
    size_t count = bytes.size() / BookingRecordSize;
    Real48 balance = count == 0 ? Real48() : DecodeBooking(&bytes[(count - 1) * BookingRecordSize]).KONTOSTAND;
    return text + std::to_string(count) + (count == 1 ? " Buchung" : " Buchungen") + ", Kontostand " + Amount(balance) +
           " " + CurrencyOf(slotFile);
}

}  // namespace

// Examines first and writes only with --repair. The result is 0 without findings and 1 with
// findings, while an account or standing-order file that cannot be read is passed to Fail with 2.
// After a repair the result is that of a second check.
int Check(const Io& io, const Request& q) {
    CliAccount a;
    std::string message;
    LockGuard unlock;
    int exitCode = 0;
    // Only a repair takes the lock, and before the account is read, so the bytes mended are the
    // ones read under it. A missing file or a directory is passed over here and left to
    // ReadCliAccount for its message.
    if (q.Repair) {
        std::string file = ResolveName(AccountFileFromArgument(q.Words[0]));
        if (FileExists(file) && !IsDirectory(file) && !Lock(io, file, exitCode)) return exitCode;
    }
    if (ReadCliAccount(q.Words[0], a, message) != 0) return Fail(io, message, 2);
    int year = static_cast<int>(YearOf(io.Today));
    CheckResult r = CheckAccountRecords(a, year);
    std::string dat = StandingOrderPartner(a.File);
    std::vector<uint8_t> slots;
    // With an interrupted save, slots is filled here and the standing-order file is not read
    // below; otherwise the bytes come from that file. The checks further down see one or the
    // other, never a mixture.
    bool pending = PendingStandingOrders(a.File, slots);
    std::string failed;
    IoStatus writable = pending ? CheckPairWritable(AccountFilesOf(a.File), false, true, failed) : IoStatus{};
    if (!writable) {
        // Not promised: the next start could not finish it either.
        io.Out << LocaleText("Ein unterbrochener Einzug l\x84\xe1t sich nicht abschlie\xe1" "en: " +
                             IoMessage(failed, writable.code))
               << "\n";
    } else if (pending) {
        // The literals are split because a hex escape takes in all hex digits that follow: "\x84"
        // directly before "ch" would read the c as part of the number.
        io.Out << LocaleText("Ein unterbrochener Einzug wird beim n\x84" "chsten \x99" "ffnen abgeschlossen.") << "\n";
    } else if (FileExists(dat)) {
        if (IoStatus st = ReadWholeFile(dat, slots); !st) return Fail(io, IoMessage(dat, st.code), 2);
    }
    // Without a pending save and without a file, slots is empty and goes unchecked, so an account
    // that has no standing orders yields no finding for it.
    if (pending || FileExists(dat)) CheckStandingOrderBytes(slots, r);
    if (FileExists(FollowOnNoteName(a.File)))
        io.Out << LocaleText("Ein unterbrochener Start eines Folgekontos (" + FollowOnNoteName(a.File) +
                             ") wird beim n\x84" "chsten \x99" "ffnen abgeschlossen.")
               << "\n";
    ImportList imported;
    // A damaged import list is one more finding and does not end the check.
    if (std::string damaged; !ReadImportList(a.File, a.Bytes, imported, damaged)) r.Findings.push_back(damaged);
    io.Out << LocaleText(a.File) << ": " << a.Records.size() << LocaleText(" Datens\x84tze") << "\n";
    PrintFindings(io, r);
    // FirstBrokenChain is 0 when the chain holds, otherwise the number of the record from which
    // balances are recomputed. Other kinds of findings do not start a repair; they are only
    // reported.
    if (q.Repair && (r.FirstBrokenChain != 0 || r.WrongNumbers)) {
        // One unusable amount stops the whole repair, even if only the numbers were wrong, because
        // balances are summed from the amounts.
        if (r.UnusableAmounts)
            return Fail(io, "nicht repariert: \x81" "ber unbrauchbare Betr\x84ge l\x84\xe1t sich die Kette nicht rechnen");
        std::vector<uint8_t> repaired = RepairedAccountBytes(a, r);
        // The state before stays as the backup pair a restore brings back.
        PairSave progress;
        if (IoStatus st = SaveAccountPair(a.File, repaired, {}, progress); !st)
            return Fail(io, IoMessage(progress.FailedFile, st.code));
        io.Out << "Repariert:";
        if (r.WrongNumbers) io.Out << LocaleText(" NR neu gez\x84hlt;");
        if (r.FirstBrokenChain) io.Out << " Kontostand ab Datensatz " << r.FirstBrokenChain << " neu berechnet;";
        io.Out << LocaleText(" die alte Fassung bleibt als Sicherung (finoza --restore ") << q.Words[0] << ").\n";
        std::string ignored;
        // The account is read again and checked anew, so the findings listed describe the file as
        // it now stands. The standing-order bytes are not touched by the repair, so the same slots
        // are checked a second time and their findings come up again.
        ReadCliAccount(q.Words[0], a, ignored);
        CheckResult after = CheckAccountRecords(a, year);
        if (pending || FileExists(dat)) CheckStandingOrderBytes(slots, after);
        if (std::string damaged; !ReadImportList(a.File, a.Bytes, imported, damaged)) after.Findings.push_back(damaged);
        if (!after.Findings.empty()) io.Out << LocaleText("Bleibt:") << "\n";
        PrintFindings(io, after);
        // The summary and exit code below count what is left: three findings of which two were
        // mended give "1 Befund." and 1.
        r = after;
    } else if (q.Repair) {
        io.Out << LocaleText("Kette und Nummern sind in Ordnung, nichts geschrieben.") << "\n";
    }
    io.Out << (r.Findings.empty() ? std::string("Keine Befunde.")
                                  : std::to_string(r.Findings.size()) + (r.Findings.size() == 1 ? " Befund." : " Befunde."))
           << "\n";
    return r.Findings.empty() ? 0 : 1;
}

int Restore(const Io& io, const Request& q) {
    // Found without regard to case like every account, also when only its backup is left.
    std::string file = AccountOfBackup(AccountFileFromArgument(q.Words[0]));
    if (IsDirectory(file)) return Fail(io, file + ": ist ein Verzeichnis, kein Konto");
    LockGuard unlock;
    int exitCode = 0;
    // When only the backup is left there is no account file to lock.
    if (FileExists(file) && !Lock(io, file, exitCode)) return exitCode;
    AccountFiles f = AccountFilesOf(file);
    // Either backup is enough to go on; the command gives up only when both are absent.
    bool konBackup = BackupExists(f.Account), datBackup = BackupExists(f.StandingOrders);
    if (!konBackup && !datBackup)
        return Fail(io, file + ": keine Sicherung vorhanden (" + f.AccountBackup + ")");
    // Which state comes back, before it does.
    if (konBackup) {
        // The currency comes from the standing-order file of the same state, backup with backup
        // and current with current, so a state is not labelled with the other one's currency.
        io.Out << LocaleText("Sicherung " + StateOf(f.AccountBackup, f.StandingOrderBackup, true)) << "\n";
        if (FileExists(f.Account)) io.Out << LocaleText("Jetzt     " + StateOf(f.Account, f.StandingOrders, false)) << "\n";
    }
    // This loop only announces; nothing is moved until the call below. A file that exists is
    // exchanged with its backup, a missing one is recreated from it, and one without a backup is
    // not mentioned.
    for (auto [name, backup] : {std::pair{f.Account, f.AccountBackup}, std::pair{f.StandingOrders, f.StandingOrderBackup}}) {
        if (!BackupExists(name)) continue;
        io.Out << LocaleText(FileExists(name) ? "Tausche " + name + " gegen die Sicherung " + backup
                                              : "Stelle " + name + " aus der Sicherung " + backup + " her")
               << "\n";
    }
    // The account and its standing orders go back together, so due dates stay with bookings;
    // the import list goes with them, so what was imported stays with them too.
    std::string failed = f.Import, damaged;
    // The variable failed starts as the import list's name and RestoreAccountPair gets it to
    // overwrite, so an error outside the pair is still reported with a file name.
    IoStatus st = RestoreWithImportList(f.Account, [&] { return RestoreAccountPair(f.Account, failed); }, damaged);
    // Tested before the status because a damaged import list has its own message, which tells the
    // user that nothing was exchanged.
    if (!damaged.empty()) return Fail(io, damaged + "; nichts getauscht");
    if (!st) return Fail(io, IoMessage(failed, st.code));
    io.Out << LocaleText("Fertig; ein zweites finoza --restore ") << q.Words[0]
           << LocaleText(" macht es r\x81" "ckg\x84ngig.") << "\n";
    return 0;
}

}  // namespace companion
