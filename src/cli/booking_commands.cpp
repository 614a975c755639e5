// --book-due: the commands that book into the account, under its lock.
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/account_pair.h"
#include "cli/check.h"
#include "cli/companion_steps.h"
#include "platform/files.h"

namespace companion {

int BookDue(const Io& io, const Request& q) {
    CliAccount a;
    std::string message;
    int exitCode = 0;
    if (ReadCliAccount(q.Words[0], a, message) != 0) return Fail(io, message);
    LockGuard unlock;
    if (!Lock(io, a.File, exitCode)) return exitCode;
    if (IoStatus st = OpenAccountFile(a.File); !st) return Fail(io, IoMessage(a.File, st.code));
    std::string failed;                    // a left note was settled with the lock
    // What the lock now protects, read again.
    if (!ReadIntact(io, q, a, exitCode)) return exitCode;
    bool slotsExist = false;
    if (!ReadSlots(io, a, slotsExist, exitCode)) return exitCode;
    CheckResult found = CheckAccountRecords(a, static_cast<int>(YearOf(io.Today)));
    if (!found.Findings.empty())
        return RefuseFindings(io, q.Words[0], a, found, "nichts gebucht");
    if (a.Records.size() >= size_t{BookingCapacity})
        return Fail(io, a.File + ": das Konto ist voll (600 Buchungen), nichts gebucht (weiter mit finoza --follow-on " +
                            q.Words[0] + " NEU)");
    DebitPass pass = PlanFor(a, io.Today);
    if (pass.Full)
        return Fail(io, a.File + ": das Konto w\x84re danach voll (600 Buchungen), nichts gebucht");
    if (pass.Bookings.empty()) {
        io.Out << LocaleText("Nichts f\x84llig.") << "\n";
        return 0;
    }
    Real48 after = pass.Bookings.back().Record.KONTOSTAND;
    if (after <= CreditLimit())
        return Fail(io, a.File + ": der Kontostand danach (" + Amount(after) + " " + CurrencyLabel() +
                            ") erreicht das Kreditlimit (" + Amount(CreditLimit()) + " " + CurrencyLabel() +
                            "), nichts gebucht");
    // Refused before anything is written, naming the file that cannot be.
    if (IoStatus st = CheckPairWritable(AccountFilesOf(a.File), true, true, failed); !st)
        return Fail(io, IoMessage(failed, st.code) + ", nichts gebucht");
    SetDebitHooks({});
    AdoptDebitedSlots(pass.Slots, pass.SlotsRead);
    AppendDebitBookings(pass);
    SaveDebitedBookings();
    io.Out << "Gebucht:\n";
    DueTable(io, pass, "  ");
    return 0;
}

}  // namespace companion
