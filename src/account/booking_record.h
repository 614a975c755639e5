// One booking as it lies in the account file: 53 bytes, no padding, little-endian.
#pragma once
#include <cstdint>
#include <string>
#include "base/real48.h"
#include "base/short_string.h"

struct BookingRecord {
    int16_t NR = 0;                        // equals the booking's 1-based position
    ShortString<6> DATUM{"000000"};        // TTMMJJ, "000000" when no date was entered
    ShortString<25> VERWENDUNGSZWECK;
    Real48 EINNAHMEN, AUSGABEN, KONTOSTAND;
};

constexpr int BookingRecordSize = 53;

void EncodeBooking(const BookingRecord& record, uint8_t* out53);
BookingRecord DecodeBooking(const uint8_t* in53);   // taken as stored, nothing validated
void ClearBooking(BookingRecord& record);           // the values of a new record

// "TT.MM.JJ": a point after the second and after the fourth stored character, where those exist.
std::string FormatDatum(const ShortString<6>& datum);
