// --book-due: the commands that book into the account, under its lock.
#include "account/account_file.h"
#include "account/booking_table.h"
#include "account/account_pair.h"
#include "cli/check.h"
#include "cli/companion_steps.h"
#include "platform/files.h"

namespace companion {

// Each refusal returns before the account is changed: a full book, a pass that would fill it, a
// balance at the credit limit, a file that cannot be written. Nothing due is no failure and
// returns 0.
int BookDue(const Io& io, const Request& q) {
    CliAccount a;
    int exitCode = 0;
    LockGuard unlock;
    if (!ReadForBooking(io, q, a, true, exitCode)) return exitCode;
    std::string failed;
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
    // The last booking carries the balance after the whole pass; back() is valid because an empty
    // pass has returned above. Reaching the limit exactly is refused as well: with a limit of
    // -1000.00, -1000.00 fails and -999.99 is booked.
    Real48 after = pass.Bookings.back().Record.KONTOSTAND;
    if (after <= CreditLimit())
        return Fail(io, a.File + ": der Kontostand danach (" + Amount(after) + " " + CurrencyLabel() +
                            ") erreicht das Kreditlimit (" + Amount(CreditLimit()) + " " + CurrencyLabel() +
                            "), nichts gebucht");
    // Refused before anything is written, naming the file that cannot be.
    if (IoStatus st = CheckPairWritable(AccountFilesOf(a.File), true, true, failed); !st)
        return Fail(io, IoMessage(failed, st.code) + ", nichts gebucht");
    SetDebitHooks({});
    // SaveDebitedBookings takes no arguments, so the slots and the bookings must both be in place
    // before it runs.
    AdoptDebitedSlots(pass.Slots, pass.SlotsRead);
    AppendDebitBookings(pass);
    SaveDebitedBookings();
    io.Out << "Gebucht:\n";
    DueTable(io, pass, "  ");
    return 0;
}

}  // namespace companion
