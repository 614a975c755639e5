// Accounts for the evaluation tests: bookings given by date, purpose and amounts, balances
// chained as the program chains them, written as KONTO.KON.
#pragma once
#include <string>
#include <vector>
#include "account/booking_record.h"
#include "support/scenario.h"

struct Booked {
    const char* Date;                      // TTMMJJ
    const char* Purpose;
    double Income, Expense;
};

inline std::vector<BookingRecord> Bookings(const std::vector<Booked>& rows) {
    std::vector<BookingRecord> out;
    Real48 balance;
    for (const Booked& row : rows) {
        BookingRecord b;
        b.NR = static_cast<int16_t>(out.size() + 1);
        b.DATUM = row.Date;
        b.VERWENDUNGSZWECK = row.Purpose;
        b.EINNAHMEN = Real48::FromDouble(row.Income);
        b.AUSGABEN = Real48::FromDouble(row.Expense);
        b.KONTOSTAND = (b.EINNAHMEN - b.AUSGABEN) + balance;
        balance = b.KONTOSTAND;
        out.push_back(b);
    }
    return out;
}

inline std::vector<uint8_t> EncodeAccount(const std::vector<BookingRecord>& bookings) {
    std::vector<uint8_t> bytes(bookings.size() * BookingRecordSize);
    for (size_t i = 0; i < bookings.size(); ++i) EncodeBooking(bookings[i], &bytes[i * BookingRecordSize]);
    return bytes;
}

// n bookings "Buchung i" on 01.03.95 with income 100*i and expense 30*i.
inline std::vector<BookingRecord> NumberedBookings(int n) {
    std::vector<Booked> rows;
    static std::vector<std::string> names;
    names.clear();
    names.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) names.push_back("Buchung " + std::to_string(i));
    for (int i = 1; i <= n; ++i) rows.push_back({"010395", names[static_cast<size_t>(i - 1)].c_str(), 100.0 * i, 30.0 * i});
    return Bookings(rows);
}

// Starts the program on KONTO.KON holding the bookings, at the menu.
inline void StartOn(Scenario& s, const std::vector<BookingRecord>& bookings) {
    s.WriteFile("KONTO.KON", EncodeAccount(bookings));
    s.Start({"KONTO"});
    s.WaitIdle();
}

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
