// Accounts for the evaluation tests: bookings given by date, purpose and amounts as a table,
// built and chained by the shared fixtures and started on as KONTO.KON.
#pragma once
#include <string>
#include <vector>
#include "support/fixtures.h"
#include "support/scenario.h"

struct Booked {
    const char* Date;                      // TTMMJJ
    const char* Purpose;
    double Income, Expense;
};

inline std::vector<BookingRecord> Bookings(const std::vector<Booked>& rows) {
    return ChainedBookings(static_cast<int>(rows.size()), [&rows](int i, BookingRecord& b) {
        const Booked& row = rows[static_cast<size_t>(i - 1)];
        b.DATUM = row.Date;
        b.VERWENDUNGSZWECK = row.Purpose;
        b.EINNAHMEN = Money(row.Income);
        b.AUSGABEN = Money(row.Expense);
    });
}

// n bookings "Buchung i" on 01.03.95 with income 100*i and expense 30*i.
inline std::vector<BookingRecord> NumberedBookings(int n) {
    return ChainedBookings(n, [](int i, BookingRecord& b) {
        b.DATUM = "010395";
        b.VERWENDUNGSZWECK = "Buchung " + std::to_string(i);
        b.EINNAHMEN = Money(100.0 * i);
        b.AUSGABEN = Money(30.0 * i);
    });
}

// Starts the program on KONTO.KON holding the bookings, at the menu.
inline void StartOn(Scenario& s, const std::vector<BookingRecord>& bookings) {
    s.WriteFile("KONTO.KON", KonFile(bookings));
    s.Start({"KONTO"});
    s.WaitIdle();
}

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
