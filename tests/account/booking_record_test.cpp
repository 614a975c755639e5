/*
 * Pins down the stored bytes of a booking and the rules for its dates and balances. StoredRecord
 * builds one record by hand, byte by byte, so that decoding is checked against the layout and not
 * merely against the encoder; encoding is then compared with the same bytes. The remaining tests
 * use tables of small cases for date texts and balances, and finally apply renumbering and
 * re-chaining to raw records placed one behind the other.
 */
#include <gtest/gtest.h>
#include <array>
#include <vector>
#include "account/booking_record.h"

// The template argument is the capacity: the sixth character of "-MIETE" is dropped without an
// error. Comparison respects case and works with text on either side.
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

TEST(ShortString, EncodesWithZerosBehindAndCutsALongLengthByte) {
    std::array<uint8_t, 6> bytes{};
    // The filler makes any byte that Encode fails to write show up in the comparison.
    bytes.fill(0xEE);
    ShortString<5>("ab").Encode(bytes.data());
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{2, 'a', 'b', 0, 0, 0}));

    // The length byte claims 200 characters where only 5 fit, so decoding must stop after "e" and
    // leave X and Y alone. In the second array the length 1 wins over the letters behind it.
    const uint8_t stored[] = {200, 'a', 'b', 'c', 'd', 'e', 'X', 'Y'};
    EXPECT_EQ(ShortString<5>::Decode(stored).Text(), "abcde");
    const uint8_t shorter[] = {1, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(ShortString<5>::Decode(shorter).Text(), "a");
}

namespace {
// Layout: number in bytes 0-1, low byte first (0x0102 = 258), date in 2-8, purpose in 9-34, then
// three six-byte amounts at 35, 41 and 47. Both texts begin with a length byte.
std::vector<uint8_t> StoredRecord() {
    std::vector<uint8_t> b(BookingRecordSize, 0);
    b[0] = 0x02;
    b[1] = 0x01;                                           // NR 258
    // The literal is split because a hex escape takes every hex digit that follows, so
    // "\x06241290" would not be a 6 followed by the date. Seven bytes are copied: the length and
    // six digits, without the terminating zero.
    const char datum[] = "\x06" "241290";
    std::copy(datum, datum + 7, b.begin() + 2);
    const char zweck[] = "\x05" "Miete";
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

    // Starting from 0xEE proves that the encoder writes every byte of the record. The stray 'Q' is
    // the one place where the output differs from the input.
    std::vector<uint8_t> out(BookingRecordSize, 0xEE);
    EncodeBooking(r, out.data());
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
    // Encoding writes the shortened lengths, 6 and 25, instead of the 9 and 200 that were read, so
    // a second decoding gives the same text.
    EncodeBooking(r, out.data());
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(out[9], 25);
    EXPECT_EQ(DecodeBooking(out.data()).VERWENDUNGSZWECK, r.VERWENDUNGSZWECK);
}

TEST(BookingRecord, ClearGivesTheNewRecordValues) {
    // Starts from a filled record so that anything ClearBooking leaves behind shows up in the
    // bytes. The date becomes six '0' characters with length 6, not an empty string; all else is
    // zero.
    BookingRecord r = DecodeBooking(StoredRecord().data());
    ClearBooking(r);
    std::vector<uint8_t> out(BookingRecordSize);
    EncodeBooking(r, out.data());
    std::vector<uint8_t> expected(BookingRecordSize, 0);
    const char datum[] = "\x06" "000000";
    std::copy(datum, datum + 7, expected.begin() + 2);
    EXPECT_EQ(out, expected);
}

// A point follows as soon as its pair is complete, even with nothing behind it: "12" gives "12.",
// but "1" stays bare.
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

TEST(BookingRules, ParseDatumTakesTheDatesTheFormTakes) {
    struct Case { const char* stored; bool valid; int day, month, year; };
    const Case cases[] = {
        {"290200", true, 29, 2, 0},        // 00 divides by 4, whichever century it stands for
        {"290296", true, 29, 2, 96},
        {"290201", false, 0, 0, 0},
        {"300296", false, 0, 0, 0},
        {"310400", false, 0, 0, 0},
        {"310100", true, 31, 1, 0},
        {"000000", false, 0, 0, 0},        // no date entered
        {"001295", false, 0, 0, 0},
        {"011395", false, 0, 0, 0},
        {"0112 5", false, 0, 0, 0},
        {"01129", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Datum d;
        ASSERT_EQ(ParseDatum(c.stored, d), c.valid);
        // For a refused date only the return value is checked, not what is left in `d`.
        if (!c.valid) continue;
        EXPECT_EQ(d.Day, c.day);
        EXPECT_EQ(d.Month, c.month);
        EXPECT_EQ(d.Year, c.year);
        // The way back: MakeDatum takes a full year and stores its last two digits, so 1900 + 96
        // gives "96" again, just as 2007 gives "07" below.
        EXPECT_EQ(MakeDatum(d.Day, d.Month, 1900 + d.Year), c.stored);
    }
    EXPECT_EQ(MakeDatum(5, 3, 2007), "050307");
}

// Each result is before + in - out. The last case works next to a large balance, where a lost cent
// would show: 999999.99 + 0.10 - 0.20 = 999999.89.
TEST(BookingRules, NextBalanceIsTheDifferenceAddedToTheBalanceBefore) {
    struct Case { int64_t in, out, before; const char* balance; };
    const Case cases[] = {
        {10000, 0, 0, "100.00"}, {0, 5050, 10000, "49.50"}, {0, 0, -1234, "-12.34"},
        {1999, 2999, 0, "-10.00"}, {10, 20, 99999999, "999999.89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        Real48 next = NextBalance(Real48::FromCents(c.in), Real48::FromCents(c.out), Real48::FromCents(c.before));
        EXPECT_EQ(FormatFixed(next, 1, 2), c.balance);
    }
}

// The repair renumbers all records but re-chains only from the first broken one, so a balance
// before it stays as stored, and the chain goes on from that stored value.
TEST(BookingRules, RenumberAndRechainTouchOnlyNumbersAndBalancesFromWhereTheyAreAsked) {
    std::vector<uint8_t> file;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> r = StoredRecord();          // NR 258, +100.00 -50.50, -1234.56
        file.insert(file.end(), r.begin(), r.end());
    }
    file.push_back(0x42);
    const std::vector<uint8_t> before = file;
    // Both positions count from 0: numbers change from the second record on, balances from the
    // third. That gives the numbers 258, 2, 3, and a last balance of -1234.56 + 100.00 - 50.50 =
    // -1185.06.
    RenumberAndRechainRecords(file, 1, 2);
    for (size_t i = 0; i < 3; ++i) {
        BookingRecord r = DecodeBooking(&file[i * BookingRecordSize]);
        EXPECT_EQ(r.NR, i == 0 ? 258 : static_cast<int>(i) + 1);
        EXPECT_EQ(FormatFixed(r.KONTOSTAND, 1, 2), i < 2 ? "-1234.56" : "-1185.06");
    }
    std::vector<uint8_t> rest = file, restBefore = before;
    // Blanks number and balance in both copies, so that the comparison covers all the other bytes.
    for (std::vector<uint8_t>* bytes : {&rest, &restBefore})
        for (size_t i = 0; i < 3; ++i) {
            std::fill_n(bytes->begin() + static_cast<ptrdiff_t>(i * BookingRecordSize), 2, 0);
            std::fill_n(bytes->begin() + static_cast<ptrdiff_t>(i * BookingRecordSize + 47), 6, 0);
        }
    EXPECT_EQ(rest, restBefore) << "every byte but NR and KONTOSTAND, and the trailing byte, stays";

    // From record 0 there is no balance before, so the chain starts at zero and the stored
    // -1234.56 no longer counts: three times 49.50 is 148.50.
    RenumberAndRechainRecords(file, 0, 0);
    EXPECT_EQ(DecodeBooking(file.data()).NR, 1);
    EXPECT_EQ(FormatFixed(DecodeBooking(&file[2 * BookingRecordSize]).KONTOSTAND, 1, 2), "148.50");
}
