/*
 * Checks the conversion of D-mark amounts to euro cents at 1.95583 DM per euro, first as bare
 * integer rounding and then on a pair of files built in memory. ExpectedCents recomputes each
 * figure in integers, so the converter is measured against a second reckoning. The file test reads
 * the records back, rebuilds the running balance from rounded bookings, and finally compares the
 * standing-order bytes that must not change.
 */
#include "account/euro_conversion.h"
#include <gtest/gtest.h>
#include <cmath>
#include "support/fixtures.h"

namespace {
// Written apart from the program: the quotient pf * 100000 / 195583 split into whole cents and
// a remainder; a remainder of half the divisor or more rounds up (it is never exactly half).
int64_t ExpectedCents(int64_t pf) {
    // Rounding the magnitude keeps both signs symmetric: C++ division truncates toward zero, and a
    // negative remainder would never pass the half test below.
    int64_t magnitude = pf < 0 ? -pf : pf;
    int64_t whole = magnitude * 100000 / 195583, rest = magnitude * 100000 % 195583;
    // The odd divisor rules out a tie. 75541 leaves 97791, doubled 195582, so 38623 stands; 120042
    // gives 61376 and leaves 97792, doubled 195584, so it becomes 61377.
    int64_t cents = whole + (2 * rest >= 195583 ? 1 : 0);
    return pf < 0 ? -cents : cents;
}

// Rounding to the nearest cent absorbs the binary error of a decimal amount held as a Real48.
int64_t CentsOf(Real48 v) { return std::llround(v.Value() * 100.0); }
}  // namespace

TEST(EuroConversion, AmountsAtTheRoundingEdges) {
    struct Case { const char* name; int64_t pf, cents; };
    const Case cases[] = {
        {"0.01 DM", 1, 1},                           // 0.511 cents
        {"0.02 DM", 2, 1},                           // 1.023 cents
        {"0.03 DM", 3, 2},
        {"just below half a cent", 75541, 38623},    // 386.2349997 EUR
        {"just above half a cent", 120042, 61377},   // 613.7650002 EUR
        {"the inverse rate would give a cent more", 3011, 1539},
        {"1 000 000 DM", 100000000, 51129188},
        {"negative just below half", -75541, -38623},
        {"negative just above half", -120042, -61377},
        {"zero", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EuroCentsOfPfennigs(c.pf), c.cents);
        EXPECT_EQ(EuroCentsOfPfennigs(c.pf), ExpectedCents(c.pf));
    }
    // Zero is not hit by this step, and the two signs visit different magnitudes. ASSERT stops at
    // the first mismatch instead of flooding the log.
    for (int64_t pf = -300000; pf <= 300000; pf += 7) ASSERT_EQ(EuroCentsOfPfennigs(pf), ExpectedCents(pf)) << pf;
}

// Every booking and slot amount converted on its own, the chain computed anew from them; the
// report's figures; nothing else in either file changes.
TEST(EuroConversion, ConvertsEveryAmountAndChainsTheBalancesAnew) {
    const int64_t pfIn[] = {500000, 0, 120042, 3011};
    const int64_t pfOut[] = {0, 75541, 0, 2};
    std::vector<BookingRecord> bookings = ChainedBookings(4, [&](int i, BookingRecord& r) {
        r.DATUM = "010195";
        r.VERWENDUNGSZWECK = "Buchung " + std::to_string(i);
        r.EINNAHMEN = Real48::FromCents(pfIn[i - 1]);
        r.AUSGABEN = Real48::FromCents(pfOut[i - 1]);
    });
    // The three extra bytes follow the last booking and must come out unchanged at the end of the
    // converted account.
    std::vector<uint8_t> kon = KonFile(bookings, {1, 2, 3});
    std::vector<uint8_t> dat = DatFile({Order("-MI", "Miete", 0, 755.41, "M", "01.05.1995"),
                                        Order("-GE", "Gehalt", 1200.42, 0), Order("-KO", "Korrektur", -755.41, -0.02)},
                                       Money(-1000000));
    std::vector<uint8_t> behind(308, 0x5A);
    dat.insert(dat.end(), behind.begin(), behind.end());     // a 31st record stays as it was

    EuroConversion c = ConvertToEuro(kon, dat);
    std::vector<BookingRecord> after = KonRecords(c.Account);
    // Must be fatal, since the loop indexes the four-element input arrays by record.
    ASSERT_EQ(after.size(), 4u);
    int64_t balance = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("booking " + std::to_string(i + 1));
        EXPECT_EQ(CentsOf(after[i].EINNAHMEN), ExpectedCents(pfIn[i]));
        EXPECT_EQ(CentsOf(after[i].AUSGABEN), ExpectedCents(pfOut[i]));
        balance += ExpectedCents(pfIn[i]) - ExpectedCents(pfOut[i]);
        EXPECT_EQ(CentsOf(after[i].KONTOSTAND), balance);
        EXPECT_EQ(after[i].VERWENDUNGSZWECK, bookings[i].VERWENDUNGSZWECK);
        EXPECT_EQ(after[i].DATUM, bookings[i].DATUM);
    }
    EXPECT_EQ(std::vector<uint8_t>(c.Account.end() - 3, c.Account.end()), (std::vector<uint8_t>{1, 2, 3}));
    const int64_t oldLast = 500000 - 75541 + 120042 + 3011 - 2;
    EXPECT_EQ(c.Bookings, 4);
    EXPECT_EQ(c.OldLastBalancePfennigs, oldLast);
    EXPECT_EQ(c.DirectCents, ExpectedCents(oldLast));
    EXPECT_EQ(c.NewLastBalanceCents, balance);
    // The rounded bookings add up to 255646 - 38623 + 61377 + 1539 - 1 = 279938, while 547510
    // pfennigs converted at once give 279937.
    EXPECT_EQ(c.NewLastBalanceCents - c.DirectCents, 1) << "each booking rounded on its own";

    EXPECT_EQ(CentsOf(DatSlot(c.StandingOrders, 1).AUSGABEN), 38623);
    EXPECT_EQ(CentsOf(DatSlot(c.StandingOrders, 2).EINNAHMEN), 61377);
    EXPECT_EQ(CentsOf(DatSlot(c.StandingOrders, 3).EINNAHMEN), -38623);
    EXPECT_EQ(CentsOf(DatSlot(c.StandingOrders, 3).AUSGABEN), -1);
    EXPECT_EQ(CentsOf(DatSlot(c.StandingOrders, 1).CreditLimitField), -51129188);
    EXPECT_EQ(AccountCurrency(DatSlot(c.StandingOrders, 1)), "EUR");
    EXPECT_EQ(DatSlot(c.StandingOrders, 1).WANN, "01.05.1995");
    // Apart from the amounts and the currency setting, every byte as it was.
    std::vector<uint8_t> rest = c.StandingOrders;
    // Puts the old six-byte amounts of the three filled slots back into the result, so the final
    // comparison covers only bytes that had to stay.
    for (int k = 0; k < 3; ++k)
        for (int at : {32, 38, 302})
            std::copy_n(&dat[static_cast<size_t>(k * 308 + at)], 6, &rest[static_cast<size_t>(k * 308 + at)]);
    std::copy_n(&dat[CurrencyField.At], CurrencyField.Size, &rest[CurrencyField.At]);
    EXPECT_EQ(rest, dat);
}
