/*
 * Converts a booking to and from its fixed 53-byte record and formats its date for display.
 * Encoding and decoding share one set of offsets, so a changed offset moves both together and
 * makes existing files unreadable.
 */
#include "account/booking_record.h"

namespace {
// Offsets within the record.
constexpr int NrAt = 0, DatumAt = 2, ZweckAt = 9, EinnahmenAt = 35, AusgabenAt = 41, KontostandAt = 47;
}  // namespace

// The caller provides all 53 bytes; the last field starts at 47 and takes six.
void EncodeBooking(const BookingRecord& record, uint8_t* out53) {
    auto nr = static_cast<uint16_t>(record.NR);
    out53[NrAt] = static_cast<uint8_t>(nr & 0xFF);
    out53[NrAt + 1] = static_cast<uint8_t>(nr >> 8);
    record.DATUM.Encode(out53 + DatumAt);
    record.VERWENDUNGSZWECK.Encode(out53 + ZweckAt);
    record.EINNAHMEN.Store(out53 + EinnahmenAt);
    record.AUSGABEN.Store(out53 + AusgabenAt);
    record.KONTOSTAND.Store(out53 + KontostandAt);
}

BookingRecord DecodeBooking(const uint8_t* in53) {
    BookingRecord r;
    // Joins the bytes unsigned, low byte first, before the sign is applied: 0x2C, 0x01 gives 300.
    r.NR = static_cast<int16_t>(static_cast<uint16_t>(in53[NrAt] | (in53[NrAt + 1] << 8)));
    r.DATUM = ShortString<6>::Decode(in53 + DatumAt);
    r.VERWENDUNGSZWECK = ShortString<25>::Decode(in53 + ZweckAt);
    r.EINNAHMEN = Real48::FromBytes(in53 + EinnahmenAt);
    r.AUSGABEN = Real48::FromBytes(in53 + AusgabenAt);
    r.KONTOSTAND = Real48::FromBytes(in53 + KontostandAt);
    return r;
}

void ClearBooking(BookingRecord& record) { record = BookingRecord{}; }

// An unentered date comes out as 00.00.00, unlike in the form, which shows underscores.
std::string FormatDatum(const ShortString<6>& datum) {
    const std::string& s = datum.Text();
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (i == 1 || i == 3) out += '.';
    }
    return out;
}
