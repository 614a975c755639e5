// The search: bookings by number, by date or by purpose with the wildcards * and ?, shown
// hit by hit with the running sums of income and expense.
#pragma once
#include <string>
#include "account/booking_record.h"

struct SearchCriterion {
    enum class By { Number, Date, Purpose };
    By Kind = By::Number;
    int Number = 0;
    std::string Date;                      // TTMMJJ
    std::string Pattern;
};

// Anchored at both ends: * any run of characters, ? one character (or none once the text
// has ended); only a-z are matched regardless of case. An empty pattern matches everything.
bool MatchWildcard(const std::string& text, const std::string& pattern);
bool IsSearchHit(const BookingRecord& record, const SearchCriterion& criterion);

void SearchBookings();                     // the dialog, then ListSearchHits
void ListSearchHits(const SearchCriterion& criterion);
