// Info and statistics: one screen of facts about the open account, with the extremes of
// balance, income and expense and the booking that set each.
#pragma once
#include <string>
#include <vector>
#include "account/booking_record.h"

struct Extreme {
    Real48 Value;
    std::string DATUM;                     // "" while no booking has set it
    std::string VERWENDUNGSZWECK;
};
struct AccountStatistics {
    int Count = 0;
    Real48 LastBalance;
    std::string LastDate;
    Extreme HighestBalance, LowestBalance, HighestIncome, HighestExpense;
};
// Highest balance and income start at 0 and take the last of equal values; the lowest
// balance starts at 10^8 and the highest expense at -10^8, both keep the first.
AccountStatistics ComputeStatistics(const std::vector<BookingRecord>& records);
// TTMMJJ as TT.MM.JJJJ, the century the latest one not after currentYear; a date that is no
// six digits gets the points and "19" inserted as they fit ("" gives "..19").
std::string StatisticsDate(const std::string& datum, int currentYear);

void ShowInfoStatistics();
