/*
 * Checks the six-byte floating-point type for its stored form, its accuracy on cent amounts, its
 * text output and its run-time errors. The amounts matter most: they have to survive storing and
 * adding without being off by a cent, although the type holds fewer digits than a double.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "base/real48.h"

TEST(Real48, DecodesStoredBytes) {
    struct Case { const char* name; std::array<uint8_t, 6> bytes; double value; };
    // The first byte is the exponent, 0x81 for 1.0, and the top bit of the last byte is the sign.
    // The leading 1 of the mantissa is not stored: for 100, 0x87 gives 64 and 0x48 gives 1 +
    // 72/128, and 64 * 1.5625 = 100.
    const Case cases[] = {
        {"one",                {0x81, 0, 0, 0, 0, 0x00},    1.0},
        {"minus one",          {0x81, 0, 0, 0, 0, 0x80},   -1.0},
        {"hundred",            {0x87, 0, 0, 0, 0, 0x48},  100.0},
        {"half",               {0x80, 0, 0, 0, 0, 0x00},    0.5},
        {"zero exponent wins", {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToDouble(Real48::FromBytes(c.bytes)), c.value);
    }
}

TEST(Real48, ZeroIsSixZeroBytesAndNegativesCarryTheSignBit) {
    EXPECT_EQ(Real48::FromDouble(0.0).Bytes(), (std::array<uint8_t, 6>{}));
    EXPECT_EQ(Real48::FromDouble(-0.0).Bytes(), (std::array<uint8_t, 6>{}));
    // Bytes behind a zero exponent are cleared, so zeros compare equal byte by byte.
    EXPECT_EQ(Real48::FromBytes({0, 1, 2, 3, 4, 5}).Bytes(), (std::array<uint8_t, 6>{}));
    EXPECT_EQ(Real48::FromDouble(-650.0).Bytes()[5] & 0x80, 0x80);
    EXPECT_EQ(Real48::FromDouble(650.0).Bytes()[5] & 0x80, 0);
    Real48 d = Real48::FromCents(10) - Real48::FromCents(10);
    EXPECT_EQ(d.Bytes(), (std::array<uint8_t, 6>{}));
}

TEST(Real48, EveryCentAmountSurvivesTheRoundTrip) {
    for (int64_t cents = -9999999; cents <= 9999999; ++cents) {
        Real48 r = Real48::FromCents(cents);
        Real48 back = Real48::FromBytes(r.Bytes());
        if (std::llround(back.Value() * 100.0) != cents || back.Bytes() != r.Bytes())
            FAIL() << "cents " << cents;
    }
}

TEST(Real48, SumsOfAmountsFormatToTheExactCent) {
    Real48 balance;
    // Each step adds 19.99 - 0.01 = 19.98, and 600 * 19.98 = 11988.00.
    for (int i = 0; i < 600; ++i) balance += Real48::FromCents(1999) - Real48::FromCents(1);
    EXPECT_EQ(FormatFixed(balance, 1, 2), "11988.00");
    EXPECT_EQ(FormatFixed(Real48::FromCents(10) + Real48::FromCents(20), 1, 2), "0.30");
}

TEST(Real48, FixedPointFormatting) {
    struct Case { double value; int width, decimals; const char* text; };
    // Halves round away from zero, the width is a minimum that never cuts digits, and a value that
    // rounds to zero loses its minus sign.
    const Case cases[] = {
        {650.0, 8, 2, "  650.00"},   {-3.5, 1, 2, "-3.50"},      {0.0, 5, 2, " 0.00"},
        {0.005, 1, 2, "0.01"},       {-0.005, 1, 2, "-0.01"},    {1.0 / 3.0, 1, 9, "0.333333333"},
        {99999999.0, 1, 9, "99999999.000000000"},                {12.5, 1, 0, "13"},
        {-0.001, 1, 2, "0.00"},      {123456.78, 5, 2, "123456.78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text);
    }
}

TEST(Real48, ArithmeticKeepsAboutTwelveDigits) {
    Real48 third = Real48::FromDouble(1.0) / Real48::FromDouble(3.0);
    // With 39 fraction bits, neighbouring values near 1/3 are about 4.5e-13 apart, which is inside
    // the tolerance.
    EXPECT_NEAR(third.Value(), 1.0 / 3.0, 1e-12);
    EXPECT_NE(third.Value(), 1.0 / 3.0);   // 39 fraction bits, not 52
}

TEST(Real48Death, OverflowIsRunTimeError205) {
    EXPECT_EXIT(Real48::FromDouble(1e300), testing::ExitedWithCode(205), "Runtime error 205");
    // A default Real48 is zero, so this is a division by zero with its own error number.
    EXPECT_EXIT(Real48::FromDouble(1.0) / Real48(), testing::ExitedWithCode(200), "Runtime error 200");
}
