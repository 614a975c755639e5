// An account file of any bytes: loading fills the table without leaving it, and saving the
// loaded table gives back a file of the same length whose records load the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include "account/booking_table.h"

namespace {
// Amounts are compared by their stored bytes and not by value, so two different encodings of the
// same number count as a difference.
bool SameRecord(const BookingRecord& a, const BookingRecord& b) {
    return a.NR == b.NR && a.DATUM == b.DATUM && a.VERWENDUNGSZWECK == b.VERWENDUNGSZWECK &&
           a.EINNAHMEN.Bytes() == b.EINNAHMEN.Bytes() && a.AUSGABEN.Bytes() == b.AUSGABEN.Bytes() &&
           a.KONTOSTAND.Bytes() == b.KONTOSTAND.Bytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> file(data, size);
    LoadBookingsFrom(file);
    // Integer division leaves out a fragment at the end: with 53-byte records, 120 bytes give 2
    // records and 14 bytes over.
    size_t records = size / BookingRecordSize;
    int expected = records > BookingCapacity ? BookingCapacity : static_cast<int>(records);
    if (BookingCount() != expected || FileRecordCount() != expected) std::abort();
    for (int i = 1; i <= BookingCount(); ++i) {
        const BookingRecord& r = BookingAt(i);
        if (FormatDatum(r.DATUM).size() > 8 || r.VERWENDUNGSZWECK.Length() > 25) std::abort();
        (void)FormatFixed(r.KONTOSTAND, 12, 2);
    }
    std::vector<uint8_t> saved = SavedFileBytes(file, false);
    if (saved.size() != size) std::abort();
    size_t tableBytes = static_cast<size_t>(BookingCount()) * BookingRecordSize;
    // What lies behind the table, a fragment or records beyond the capacity, has to come back byte
    // for byte; the table part is checked below by its decoded fields.
    for (size_t i = tableBytes; i < size; ++i)
        if (saved[i] != data[i]) std::abort();
    for (int i = 1; i <= BookingCount(); ++i)
        if (!SameRecord(DecodeBooking(&saved[static_cast<size_t>(i - 1) * BookingRecordSize]), BookingAt(i)))
            std::abort();
    std::vector<uint8_t> cut = SavedFileBytes(file, true);
    // With true the fragment goes, so 120 bytes shrink to 106. A file with more records than the
    // table holds keeps everything behind the table, so its length does not change.
    size_t kept = records > BookingCapacity ? size - size_t{BookingCapacity} * BookingRecordSize : 0;
    if (cut.size() != tableBytes + kept) std::abort();
    return 0;
}
