/*
 * Builds bookings and standing orders as records, lays them out as the byte images of their files,
 * and decodes such images again. Amounts are filled in first and chained afterwards, since each
 * running balance is computed from them. Every record sits at its index times the record size.
 */
#include "support/fixtures.h"
#include <cmath>

// llround repairs binary fractions: 0.29 * 100 gives 28.999999999999996, which still becomes 29
// cents.
Real48 Money(double value) { return Real48::FromCents(std::llround(value * 100.0)); }

void Chain(std::vector<BookingRecord>& bookings) {
    Real48 balance;
    for (size_t i = 0; i < bookings.size(); ++i) {
        BookingRecord& b = bookings[i];
        b.NR = static_cast<int16_t>(i + 1);
        // 10.00 in and then 3.00 out give balances of 10.00 and 7.00; a number or balance set by
        // the caller is overwritten.
        balance = (b.EINNAHMEN - b.AUSGABEN) + balance;
        b.KONTOSTAND = balance;
    }
}

std::vector<BookingRecord> ChainedBookings(int n, const std::function<void(int, BookingRecord&)>& fill) {
    std::vector<BookingRecord> bookings(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) fill(i, bookings[static_cast<size_t>(i - 1)]);
    Chain(bookings);
    return bookings;
}

std::vector<uint8_t> KonFile(const std::vector<BookingRecord>& bookings, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> bytes(bookings.size() * BookingRecordSize);
    for (size_t i = 0; i < bookings.size(); ++i) EncodeBooking(bookings[i], &bytes[i * BookingRecordSize]);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::vector<BookingRecord> KonRecords(const std::vector<uint8_t>& bytes) {
    std::vector<BookingRecord> bookings;
    // A tail as long as a record or longer would be decoded as a booking too.
    for (size_t at = 0; at + BookingRecordSize <= bytes.size(); at += BookingRecordSize)
        bookings.push_back(DecodeBooking(&bytes[at]));
    return bookings;
}

StandingOrderEntry Order(const std::string& kürzel, const std::string& klartext, double einnahmen,
                         double ausgaben, const std::string& art, const std::string& wann) {
    StandingOrderEntry e;
    e.KÜRZEL = kürzel;
    e.KLARTEXT = klartext;
    e.EINNAHMEN = Money(einnahmen);
    e.AUSGABEN = Money(ausgaben);
    e.ART = art;
    e.WANN = wann;
    return e;
}

std::vector<uint8_t> DatFile(const std::vector<StandingOrderEntry>& slots) {
    constexpr size_t Rec = StandingOrderRecordSize;
    std::vector<uint8_t> bytes(StandingOrderSlots * Rec, 0);
    // Unused slots hold an encoded default entry, and entries beyond the last slot are dropped.
    for (size_t k = 0; k < StandingOrderSlots; ++k)
        EncodeStandingOrder(k < slots.size() ? slots[k] : StandingOrderEntry{}, &bytes[k * Rec]);
    return bytes;
}

std::vector<uint8_t> DatFile(std::vector<StandingOrderEntry> slots, Real48 creditLimit) {
    // The limit is stored inside slot 1, so an empty list first needs an entry to carry it.
    if (slots.empty()) slots.emplace_back();
    slots[0].CreditLimitField = creditLimit;
    return DatFile(slots);
}

StandingOrderEntry DatSlot(const std::vector<uint8_t>& bytes, int k) {
    return DecodeStandingOrder(&bytes.at(static_cast<size_t>(k - 1) * StandingOrderRecordSize));
}
