/*
 * Converts copies of the two files and leaves the input spans alone. Booking amounts are converted
 * in place first, then the balances are rebuilt from them, then the standing-order slots follow.
 * The result carries two closing balances, so a caller can see the rounding difference between
 * them.
 */
#include "account/euro_conversion.h"
#include <cassert>
#include <cmath>
#include "account/booking_record.h"
#include "account/standing_orders.h"
#include "base/real48.h"

namespace {
// Amounts come from forms that take two decimals: a stored value is whole pfennigs (cents).
int64_t HundredthsOf(Real48 v) { return std::llround(v.Value() * 100.0); }

Real48 Converted(Real48 dm) { return Real48::FromCents(EuroCentsOfPfennigs(HundredthsOf(dm))); }

void ConvertAt(uint8_t* at) {
    Real48 dm = Real48::FromBytes(at);
    // A zero amount is skipped, so its stored bytes stay exactly as read.
    if (!dm.IsZero()) Converted(dm).Store(at);
}
}  // namespace

int64_t EuroCentsOfPfennigs(int64_t pfennigs) {
    int64_t magnitude = pfennigs < 0 ? -pfennigs : pfennigs;
    // Adding half the divisor makes the division round: 100 pfennigs give (20000000 + 195583) /
    // 391166 = 51 cents. The sign is taken off first so that both signs round alike.
    int64_t cents = (2 * magnitude * 100000 + 195583) / 391166;
    return pfennigs < 0 ? -cents : cents;
}

EuroConversion ConvertToEuro(std::span<const uint8_t> account, std::span<const uint8_t> standingOrders) {
    assert(standingOrders.size() >= size_t{StandingOrderSlots} * StandingOrderRecordSize);
    EuroConversion c;
    c.Account.assign(account.begin(), account.end());
    c.StandingOrders.assign(standingOrders.begin(), standingOrders.end());
    size_t records = account.size() / BookingRecordSize;
    c.Bookings = static_cast<int>(records);
    if (records > 0) {
        Real48 last = Real48::FromBytes(&account[(records - 1) * BookingRecordSize + BookingOffset::KONTOSTAND]);
        c.OldLastBalancePfennigs = HundredthsOf(last);
        c.DirectCents = EuroCentsOfPfennigs(c.OldLastBalancePfennigs);
    }
    for (size_t i = 0; i < records; ++i) {
        uint8_t* r = &c.Account[i * BookingRecordSize];
        ConvertAt(r + BookingOffset::EINNAHMEN);
        ConvertAt(r + BookingOffset::AUSGABEN);
    }
    // Must follow the loop, since the balances come from the converted amounts. Two incomes of 1
    // pfennig become 1 cent each and chain to 2, while 2 pfennigs converted directly give 1.
    RenumberAndRechainRecords(c.Account, records, 0);
    if (records > 0)
        c.NewLastBalanceCents = HundredthsOf(
            Real48::FromBytes(&c.Account[(records - 1) * BookingRecordSize + BookingOffset::KONTOSTAND]));
    for (int k = 1; k <= StandingOrderSlots; ++k) {
        uint8_t* rec = &c.StandingOrders[static_cast<size_t>(k - 1) * StandingOrderRecordSize];
        StandingOrderEntry e = DecodeStandingOrder(rec);
        e.EINNAHMEN = e.EINNAHMEN.IsZero() ? e.EINNAHMEN : Converted(e.EINNAHMEN);
        e.AUSGABEN = e.AUSGABEN.IsZero() ? e.AUSGABEN : Converted(e.AUSGABEN);
        // The credit limit and the currency are handled in slot 1 alone.
        if (k == 1) {
            if (!e.CreditLimitField.IsZero()) e.CreditLimitField = Converted(e.CreditLimitField);
            SetAccountCurrency(e, "EUR");
        }
        UpdateStandingOrderRecord(e, rec);
    }
    return c;
}
