/*
 * Converts bookings to and from their stored bytes, checks and formats their dates, and renews the
 * numbers and balances of a whole file in place. Encoding and decoding share one table of offsets,
 * so a change to the layout reaches both. The renewal works on the raw bytes but computes through
 * NextBalance, which gives the same rounding as a booking just entered.
 */
#include "account/booking_record.h"
#include <algorithm>
#include <cstdio>
#include "base/dates.h"

namespace {
using At = BookingOffset;

size_t OffsetOf(size_t index) { return index * BookingRecordSize; }

void StoreNr(uint8_t* record, uint16_t nr) {
    // Low byte first: 590 is 0x024E and is stored as 4E 02.
    record[At::NR] = static_cast<uint8_t>(nr & 0xFF);
    record[At::NR + 1] = static_cast<uint8_t>(nr >> 8);
}
}  // namespace

void EncodeBooking(const BookingRecord& record, uint8_t* out53) {
    StoreNr(out53, static_cast<uint16_t>(record.NR));
    record.DATUM.Encode(out53 + At::DATUM);
    record.VERWENDUNGSZWECK.Encode(out53 + At::VERWENDUNGSZWECK);
    record.EINNAHMEN.Store(out53 + At::EINNAHMEN);
    record.AUSGABEN.Store(out53 + At::AUSGABEN);
    record.KONTOSTAND.Store(out53 + At::KONTOSTAND);
}

BookingRecord DecodeBooking(const uint8_t* in53) {
    BookingRecord r;
    // Joined as unsigned and then made signed, so a negative number survives the round trip: FF FF
    // reads as -1.
    r.NR = static_cast<int16_t>(static_cast<uint16_t>(in53[At::NR] | (in53[At::NR + 1] << 8)));
    r.DATUM = ShortString<6>::Decode(in53 + At::DATUM);
    r.VERWENDUNGSZWECK = ShortString<25>::Decode(in53 + At::VERWENDUNGSZWECK);
    r.EINNAHMEN = Real48::FromBytes(in53 + At::EINNAHMEN);
    r.AUSGABEN = Real48::FromBytes(in53 + At::AUSGABEN);
    r.KONTOSTAND = Real48::FromBytes(in53 + At::KONTOSTAND);
    return r;
}

void ClearBooking(BookingRecord& record) { record = BookingRecord{}; }

bool ParseDatum(std::string_view ttmmjj, Datum& datum) {
    if (ttmmjj.size() != 6 || !std::all_of(ttmmjj.begin(), ttmmjj.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto two = [ttmmjj](size_t at) { return (ttmmjj[at] - '0') * 10 + (ttmmjj[at + 1] - '0'); };
    // The digit test above has to come first, as this arithmetic assumes digits. Below, the month
    // is checked before DaysInMonth is asked about it.
    Datum d{two(0), two(2), two(4)};
    // The year 0..99 taken as it stands: the Gregorian rule then is "divides by 4".
    if (d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > DaysInMonth(d.Month, d.Year)) return false;
    // Written only after the checks, so a rejected text leaves the caller's value alone.
    datum = d;
    return true;
}

std::string MakeDatum(int day, int month, int year) {
    char buf[16];
    // 1 March 2004 becomes "010304".
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", day, month, year % 100);
    return buf;
}

bool IsDatum(std::string_view ttmmjj) {
    Datum d;
    return ParseDatum(ttmmjj, d);
}

std::string FormatDatum(const ShortString<6>& datum) {
    const std::string& s = datum.Text();
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (i == 1 || i == 3) out += '.';
    }
    return out;
}

void RenumberAndRechainRecords(std::span<uint8_t> file, size_t renumberFrom, size_t rechainFrom) {
    size_t records = file.size() / BookingRecordSize;
    for (size_t i = renumberFrom; i < records; ++i) StoreNr(&file[OffsetOf(i)], static_cast<uint16_t>(i + 1));
    // Passing the record count or more renumbers without touching balances; it also keeps the next
    // line from reading behind the last record.
    if (rechainFrom >= records) return;
    Real48 p = rechainFrom == 0 ? Real48() : Real48::FromBytes(&file[OffsetOf(rechainFrom - 1) + At::KONTOSTAND]);
    for (size_t i = rechainFrom; i < records; ++i) {
        uint8_t* r = &file[OffsetOf(i)];
        // Each result feeds the next record: after 100.00, an income of 20.00 and an expense of
        // 50.00 store 70.00, from which the following booking goes on.
        p = NextBalance(Real48::FromBytes(r + At::EINNAHMEN), Real48::FromBytes(r + At::AUSGABEN), p);
        p.Store(r + At::KONTOSTAND);
    }
}
