/*
 * Builds the account and slot files that tests start from, and decodes them again for comparison.
 * Bookings are filled by the caller, then numbered and balanced by Chain, then encoded one behind
 * the other. A slot file has its full number of slots, the unused ones encoded from a default
 * entry.
 */
#include "support/fixtures.h"
#include <algorithm>
#include <cmath>

// Rounds to whole cents first: 0.29 * 100 lies slightly below 29 as a double, and truncating it
// would lose a cent.
Real48 Money(double value) { return Real48::FromCents(std::llround(value * 100.0)); }

void Chain(std::vector<BookingRecord>& bookings) {
    Real48 balance;
    for (size_t i = 0; i < bookings.size(); ++i) {
        BookingRecord& b = bookings[i];
        b.NR = static_cast<int16_t>(i + 1);
        balance = (b.EINNAHMEN - b.AUSGABEN) + balance;
        b.KONTOSTAND = balance;
    }
}

// fill gets numbers from 1. Chain needs its amounts and runs afterwards, so an NR or KONTOSTAND
// set by fill is overwritten.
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

// An incomplete record at the end is dropped: 126 bytes give two bookings of 53, and 20 bytes are
// left over.
std::vector<BookingRecord> KonRecords(const std::vector<uint8_t>& bytes) {
    std::vector<BookingRecord> bookings;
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
    for (size_t k = 0; k < StandingOrderSlots; ++k)
        EncodeStandingOrder(k < slots.size() ? slots[k] : StandingOrderEntry{}, &bytes[k * Rec]);
    return bytes;
}

std::vector<uint8_t> DatFile(std::vector<StandingOrderEntry> slots, Real48 creditLimit) {
    // The limit is kept in the first slot, so an empty list needs one.
    if (slots.empty()) slots.emplace_back();
    slots[0].CreditLimitField = creditLimit;
    return DatFile(slots);
}

// k counts from 1; beyond the file at() throws.
StandingOrderEntry DatSlot(const std::vector<uint8_t>& bytes, int k) {
    return DecodeStandingOrder(&bytes.at(static_cast<size_t>(k - 1) * StandingOrderRecordSize));
}

// Three tag bytes and two checksum bytes leave value at most Size - 5 bytes. The checksum is
// computed last because it covers tag, value and zero padding; it is stored low byte first.
void PutTaggedField(uint8_t* record, const TaggedField& field, const std::vector<uint8_t>& value) {
    uint8_t* at = record + field.At;
    std::fill(at, at + field.Size, uint8_t{0});
    std::copy(field.Tag.begin(), field.Tag.end(), at);
    std::copy(value.begin(), value.end(), at + 3);
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < field.Size - 2; ++i) {
        crc ^= static_cast<uint16_t>(at[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    at[field.Size - 2] = static_cast<uint8_t>(crc & 0xFF);
    at[field.Size - 1] = static_cast<uint8_t>(crc >> 8);
}
