// --currency and --convert-euro: the account's currency set, or a DM book carried into euro;
// both files saved as one pair, the state before kept as the backup pair.
#include <algorithm>
#include "account/account_pair.h"
#include "account/euro_conversion.h"
#include "cli/companion_steps.h"

namespace companion {

namespace {
std::string CentsText(int64_t cents) { return Amount(Real48::FromCents(cents)); }

// Both files, or the standing orders alone when the account stays as it is.
int SavePair(const Io& io, const CliAccount& a, std::span<const uint8_t> account, std::span<const uint8_t> slots) {
    // The save calls fill this in; on failure its FailedFile tells which file of the pair the
    // message has to name.
    PairSave progress;
    // Compares length as well as content. SetLabel hands in a.Bytes itself, so its save takes the
    // standing-order half alone, while a conversion that changed the bookings saves both files.
    bool slotsOnly = std::equal(account.begin(), account.end(), a.Bytes.begin(), a.Bytes.end());
    IoStatus st = slotsOnly ? SaveStandingOrderHalf(a.File, slots, progress)
                            : SaveAccountPair(a.File, account, slots, progress);
    return st ? 0 : Fail(io, IoMessage(progress.FailedFile, st.code));
}

std::string RestoreHint(const std::string& word) {
    // The literal is split after \x81 because the following "c" is a hex digit and would be read
    // as part of the escape.
    return "Die vorige Fassung bleibt als Sicherung (finoza --restore " + word + " macht es r\x81" "ckg\x84ngig).";
}

// The currency is a tagged field in the record of slot 1, so only that record is decoded, changed
// and put back. No amount is touched.
int SetLabel(const Io& io, const Request& q, Rewrite& r) {
    const CliAccount& a = r.Account;
    StandingOrderEntry slot1 = DecodeStandingOrder(r.Slots.data());
    // A field that is simply absent is not damage. Any state other than Valid or Absent is, and
    // forces a rewrite even when AccountCurrency already gives the wanted currency.
    bool damaged = ReadTaggedField(slot1, CurrencyField).State != TaggedState::Valid &&
                   ReadTaggedField(slot1, CurrencyField).State != TaggedState::Absent;
    std::string before = AccountCurrency(slot1);
    if (before == q.Currency && !damaged) {
        io.Out << LocaleText(a.File + " f\x81hrt schon " + before + ", nichts ge\x84ndert.") << "\n";
        return 0;
    }
    SetAccountCurrency(slot1, q.Currency);
    // The decoded entry is a separate object, so the change must go back into r.Slots before
    // SavePair, which writes those bytes.
    UpdateStandingOrderRecord(slot1, r.Slots.data());
    if (int code = SavePair(io, a, a.Bytes, r.Slots); code != 0) return code;
    io.Out << LocaleText(a.File + " f\x81hrt jetzt " + q.Currency +
                         (damaged ? " (die W\x84hrungsangabe war besch\x84" "digt)" : " statt " + before) +
                         "; die Betr\x84ge bleiben, wie sie sind.")
           << "\n" << LocaleText(RestoreHint(q.Words[0])) << "\n";
    return 0;
}

int Convert(const Io& io, const Request& q, Rewrite& r) {
    const CliAccount& a = r.Account;
    if (!r.Found.Findings.empty()) return RefuseFindings(io, q.Words[0], a, r.Found, "nichts umgerechnet");
    // A book already in euro must stop here, or it would be divided again: 100,00 DM becomes 51,13
    // EUR, and a second run would make 26,14 of it.
    if (AccountCurrency(DecodeStandingOrder(r.Slots.data())) == "EUR")
        return Fail(io, a.File + " f\x81hrt schon EUR, nichts umgerechnet");
    EuroConversion c = ConvertToEuro(a.Bytes, r.Slots);
    if (int code = SavePair(io, a, c.Account, c.StandingOrders); code != 0) return code;
    // The labels below are padded to one width and the amounts set right in 12 columns, so the
    // four figures line up.
    auto line = [&](const char* label, int64_t amount, const char* currency) {
        io.Out << LocaleText(label) << Right(CentsText(amount), 12) << " " << currency << "\n";
    };
    io.Out << LocaleText(a.File + " in Euro umgerechnet (1 EUR = 1,95583 DM): " + std::to_string(c.Bookings) +
                         (c.Bookings == 1 ? " Buchung" : " Buchungen") + ", 30 Eintr\x84ge und das Kreditlimit.")
           << "\n";
    line("Letzter Kontostand vorher:  ", c.OldLastBalancePfennigs, "DM");
    line("direkt umgerechnet:         ", c.DirectCents, "EUR");
    line("Letzter Kontostand jetzt:   ", c.NewLastBalanceCents, "EUR");
    // Summing rounded bookings can differ from rounding the sum. Four bookings of 1,00 DM give 4 x
    // 0,51 = 2,04 EUR, while 4,00 DM converted directly is 2,05, a difference of -0,01.
    line("Rundungsdifferenz:          ", c.NewLastBalanceCents - c.DirectCents, "EUR");
    io.Out << LocaleText("(jede Buchung ist f\x81r sich auf den Cent gerundet, die Kette neu gerechnet)") << "\n"
           << LocaleText(RestoreHint(q.Words[0])) << "\n";
    return 0;
}

// The change on the account read for it, under the account's lock.
int Rewriting(const Io& io, const Request& q, int (*change)(const Io&, const Request&, Rewrite&)) {
    // Declared ahead of the read, so it covers the change and the save and takes effect on each
    // way out, a refused read included.
    LockGuard unlock;
    Rewrite r;
    int exitCode = 0;
    if (!ReadForRewrite(io, q.Words[0], r, exitCode)) return exitCode;
    return change(io, q, r);
}
}  // namespace

int SetCurrency(const Io& io, const Request& q) { return Rewriting(io, q, SetLabel); }
int ConvertEuro(const Io& io, const Request& q) { return Rewriting(io, q, Convert); }

}  // namespace companion
