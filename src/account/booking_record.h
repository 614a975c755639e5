// One booking as it lies in the account file: 53 bytes, no padding, little-endian. The rules
// every writer of bookings shares live here: the field offsets, the balance chain and the
// stored date TTMMJJ.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include "base/real48.h"
#include "base/short_string.h"

struct BookingRecord {
    int16_t NR = 0;                        // equals the booking's 1-based position
    ShortString<6> DATUM{"000000"};        // TTMMJJ, "000000" when no date was entered
    ShortString<25> VERWENDUNGSZWECK;
    Real48 EINNAHMEN, AUSGABEN, KONTOSTAND;
};

constexpr int BookingRecordSize = 53;

// Where each field starts within the record; a ShortString starts with its length byte.
struct BookingOffset {
    static constexpr size_t NR = 0, DATUM = 2, VERWENDUNGSZWECK = 9, EINNAHMEN = 35, AUSGABEN = 41,
                            KONTOSTAND = 47;
};

void EncodeBooking(const BookingRecord& record, uint8_t* out53);
BookingRecord DecodeBooking(const uint8_t* in53);   // taken as stored, nothing validated
void ClearBooking(BookingRecord& record);           // the values of a new record

// The balance chain: KONTOSTAND = (EINNAHMEN - AUSGABEN) + the balance before, in this order,
// as every screen has always rounded it.
inline Real48 NextBalance(Real48 einnahmen, Real48 ausgaben, Real48 previous) {
    return (einnahmen - ausgaben) + previous;
}
inline Real48 NextBalance(const BookingRecord& record, Real48 previous) {
    return NextBalance(record.EINNAHMEN, record.AUSGABEN, previous);
}

// A stored DATUM taken apart. Six digits making a date of day 1..31 and month 1..12; 29
// February only when the two year digits divide by 4 (00 included), whatever century is meant.
struct Datum {
    int Day = 0, Month = 0;
    int Year = 0;                          // the two stored digits, 0..99
};
bool ParseDatum(std::string_view ttmmjj, Datum& datum);   // false for "000000" and non-dates
// TTMMJJ of a date; the year gives its last two digits.
std::string MakeDatum(int day, int month, int year);
// For the date field: whether a typed TTMMJJ is one ParseDatum takes.
bool IsDatum(std::string_view ttmmjj);

// "TT.MM.JJ": a point after the second and after the fourth stored character, where those exist.
std::string FormatDatum(const ShortString<6>& datum);

// Works on the whole records of an account file's bytes: NR = position from record
// `renumberFrom` on (0-based), and the balances chained anew from record `rechainFrom` on,
// going on from the KONTOSTAND stored before it (0 at the start). Only the bytes of NR and
// KONTOSTAND change; every other byte, and whatever lies behind the last whole record, stays.
void RenumberAndRechainRecords(std::span<uint8_t> file, size_t renumberFrom, size_t rechainFrom);
