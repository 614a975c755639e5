/*
 * Pins down how one booking is laid out in bytes, and how the length-prefixed texts inside it
 * behave. StoredRecord builds a record by hand at fixed offsets; the tests decode it, encode it
 * again and compare, so a moved field or a changed padding byte shows up. Damaged lengths, a
 * cleared record and the displayed date have inputs of their own.
 */
#include <gtest/gtest.h>
#include <array>
#include <vector>
#include "account/booking_record.h"

TEST(ShortString, CutsToItsLengthAndComparesWithText) {
    ShortString<5> s("-MIETE");
    EXPECT_EQ(s.Text(), "-MIET");
    EXPECT_EQ(s.Length(), 5);
    s = std::string("-MI");
    EXPECT_TRUE(s == "-MI");
    EXPECT_TRUE("-MI" == s);
    EXPECT_TRUE(s == std::string("-MI"));
    EXPECT_TRUE(s != "-mi");
    EXPECT_TRUE(s < "-MJ");
    EXPECT_TRUE(ShortString<5>() == "");
}

// The buffer starts as 0xEE so that a byte Encode leaves unwritten shows up: two characters in a
// five-character string need three zeros behind them. On decoding, a length byte of 200 is cut to
// 5, which keeps X and Y out, and a length of 1 hides the four characters after it.
TEST(ShortString, EncodesWithZerosBehindAndCutsALongLengthByte) {
    std::array<uint8_t, 6> bytes{};
    bytes.fill(0xEE);
    ShortString<5>("ab").Encode(bytes.data());
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{2, 'a', 'b', 0, 0, 0}));

    const uint8_t stored[] = {200, 'a', 'b', 'c', 'd', 'e', 'X', 'Y'};
    EXPECT_EQ(ShortString<5>::Decode(stored).Text(), "abcde");
    const uint8_t shorter[] = {1, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(ShortString<5>::Decode(shorter).Text(), "a");
}

namespace {
std::vector<uint8_t> StoredRecord() {
    std::vector<uint8_t> b(BookingRecordSize, 0);
    // NR is stored low byte first: 0x02 + 0x01 * 256 = 258.
    b[0] = 0x02;
    b[1] = 0x01;                                           // NR 258
    const char datum[] = "\x06" "241290";
    std::copy(datum, datum + 7, b.begin() + 2);
    const char zweck[] = "\x05" "Miete";
    // The length byte sits at offset 9 and the text at 10 to 14, so 15 is the first byte past the
    // purpose.
    std::copy(zweck, zweck + 6, b.begin() + 9);
    b[15] = 'Q';                                           // garbage behind the length
    Real48::FromCents(10000).Store(&b[35]);                // 100.00
    Real48::FromCents(5050).Store(&b[41]);                 // 50.50
    Real48::FromCents(-123456).Store(&b[47]);              // -1234.56
    return b;
}
}  // namespace

TEST(BookingRecord, DecodesTheStoredLayout) {
    std::vector<uint8_t> b = StoredRecord();
    BookingRecord r = DecodeBooking(b.data());
    EXPECT_EQ(r.NR, 258);
    EXPECT_EQ(r.DATUM, "241290");
    EXPECT_EQ(r.VERWENDUNGSZWECK, "Miete");
    EXPECT_EQ(r.EINNAHMEN.Value(), 100.0);
    EXPECT_EQ(r.AUSGABEN.Value(), 50.5);
    EXPECT_EQ(FormatFixed(r.KONTOSTAND, 1, 2), "-1234.56");
    EXPECT_EQ(b[52] & 0x80, 0x80);                         // the sign of the balance

    std::vector<uint8_t> out(BookingRecordSize, 0xEE);
    EncodeBooking(r, out.data());
    // Encoding zeroes what lies behind a text's length, so the Q does not come back and the
    // expected image needs a zero here.
    b[15] = 0;                                             // written as zero
    EXPECT_EQ(out, b);
}

TEST(BookingRecord, DamagedFieldsAreCutNotTrusted) {
    std::vector<uint8_t> b(BookingRecordSize, 'z');
    b[0] = 0xFE;
    b[1] = 0xFF;                                           // NR -2
    b[2] = 9;                                              // DATUM holds at most 6
    b[9] = 200;                                            // the purpose at most 25
    BookingRecord r = DecodeBooking(b.data());
    EXPECT_EQ(r.NR, -2);
    EXPECT_EQ(r.DATUM, "zzzzzz");
    EXPECT_EQ(r.VERWENDUNGSZWECK.Length(), 25);
    std::vector<uint8_t> out(BookingRecordSize);
    EncodeBooking(r, out.data());
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(out[9], 25);
    EXPECT_EQ(DecodeBooking(out.data()).VERWENDUNGSZWECK, r.VERWENDUNGSZWECK);
}

TEST(BookingRecord, ClearGivesTheNewRecordValues) {
    BookingRecord r = DecodeBooking(StoredRecord().data());
    ClearBooking(r);
    std::vector<uint8_t> out(BookingRecordSize);
    EncodeBooking(r, out.data());
    std::vector<uint8_t> expected(BookingRecordSize, 0);
    const char datum[] = "\x06" "000000";
    std::copy(datum, datum + 7, expected.begin() + 2);
    EXPECT_EQ(out, expected);
}

// The point comes as soon as its position is reached, even with nothing after it: 12 gives "12.",
// while 1 stays as it is.
TEST(BookingRecord, FormatDatumInsertsPointsAfterTheSecondAndFourthCharacter) {
    struct Case { const char* stored; const char* shown; };
    const Case cases[] = {
        {"241290", "24.12.90"}, {"000000", "00.00.00"}, {"", ""},
        {"1", "1"}, {"12", "12."}, {"1234", "12.34."}, {"12345", "12.34.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FormatDatum(ShortString<6>(c.stored)), c.shown);
    }
}
