// A DM book carried into euro at the fixed rate 1 EUR = 1.95583 DM: every amount divided by
// the rate (never multiplied by an inverse) and rounded to the cent, half a cent upwards, in
// whole pfennigs and cents; the balances then chained anew from the converted amounts.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// cents = sign x ((2 |pf| 100000 + 195583) div 391166). No whole pfennig lands on half a cent.
int64_t EuroCentsOfPfennigs(int64_t pfennigs);

struct EuroConversion {
    std::vector<uint8_t> Account, StandingOrders;   // the converted files
    int Bookings = 0;
    int64_t OldLastBalancePfennigs = 0;
    int64_t DirectCents = 0;               // the old last balance converted as one amount
    int64_t NewLastBalanceCents = 0;       // the chain's end after converting each booking
};

// Both files as read: the account's whole records (bytes behind them stay), the 30 slots with
// their credit limit (records behind the 30th stay); slot 1 then says EUR. Every byte but the
// amounts, the balances and the currency setting stays as it was.
EuroConversion ConvertToEuro(std::span<const uint8_t> account, std::span<const uint8_t> standingOrders);
