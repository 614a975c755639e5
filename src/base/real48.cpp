/*
 * Converts between double and the six stored bytes, and does arithmetic by a round trip: each
 * operator decodes its operands with Value, computes in double and packs the result with Encode,
 * so a chain of operations is rounded to 39 fraction bits at each step. A first byte of 0 marks
 * zero, and FromBytes then clears the other five bytes. FormatFixed is independent of the byte
 * format and works on a plain double.
 */
#include "base/real48.h"
#include <cmath>
#include <cstdio>
#include "platform/runtime.h"

namespace {
constexpr double FractionScale = 549755813888.0;          // 2^39

Real48 Encode(double value) {
    std::array<uint8_t, 6> b{};
    if (value == 0.0 || std::isnan(value)) return Real48::FromBytes(b);
    if (std::isinf(value)) RuntimeError(205, "Real48");
    bool negative = value < 0;
    int e = 0;
    double m = std::frexp(std::fabs(value), &e);          // m in [0.5, 1)
    int exponent = e + 128;                               // value = (2m) * 2^(e-1)
    // frexp gives m below 1, so 2m - 1 is the fraction without its leading 1. For 650, m is
    // 650/1024 and e is 10, so exponent is 138 and the fraction 0.26953125 * 2^39; Value gets back
    // 1.26953125 * 2^(138 - 129).
    auto fraction = static_cast<uint64_t>(std::llround((2.0 * m - 1.0) * FractionScale));
    // Rounding can carry a fraction just below 1 up to 2^39, which needs a 40th bit; it becomes
    // fraction 0 with the next exponent.
    if (fraction >= (uint64_t{1} << 39)) {
        fraction = 0;
        ++exponent;
    }
    if (exponent > 255) RuntimeError(205, "Real48");
    if (exponent < 1) return Real48::FromBytes(b);        // below the smallest: zero
    b[0] = static_cast<uint8_t>(exponent);
    for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
    b[5] = static_cast<uint8_t>(((fraction >> 32) & 0x7F) | (negative ? 0x80 : 0));
    return Real48::FromBytes(b);
}
}  // namespace

Real48 Real48::FromBytes(const std::array<uint8_t, 6>& bytes) {
    Real48 r;
    r.Raw = bytes;
    if (r.Raw[0] == 0) r.Raw = {};                        // every zero is stored as zeros
    return r;
}

Real48 Real48::FromBytes(const uint8_t* bytes) {
    std::array<uint8_t, 6> b{};
    for (int i = 0; i < 6; ++i) b[i] = bytes[i];
    return FromBytes(b);
}

Real48 Real48::FromDouble(double value) { return Encode(value); }

Real48 Real48::FromCents(int64_t cents) { return Encode(static_cast<double>(cents) / 100.0); }

void Real48::Store(uint8_t* out) const {
    for (int i = 0; i < 6; ++i) out[i] = Raw[i];
}

double Real48::Value() const {
    if (Raw[0] == 0) return 0.0;
    uint64_t fraction = 0;
    for (int i = 0; i < 4; ++i) fraction |= uint64_t{Raw[1 + i]} << (8 * i);
    fraction |= uint64_t{Raw[5] & 0x7Fu} << 32;
    double v = std::ldexp(1.0 + static_cast<double>(fraction) / FractionScale, Raw[0] - 129);
    return (Raw[5] & 0x80) ? -v : v;
}

Real48 operator+(Real48 a, Real48 b) { return Encode(a.Value() + b.Value()); }
Real48 operator-(Real48 a, Real48 b) { return Encode(a.Value() - b.Value()); }
Real48 operator*(Real48 a, Real48 b) { return Encode(a.Value() * b.Value()); }
Real48 operator/(Real48 a, Real48 b) {
    if (b.IsZero()) RuntimeError(200, "Real48");
    return Encode(a.Value() / b.Value());
}
Real48 operator-(Real48 a) { return Encode(-a.Value()); }

std::string FormatFixed(double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    long double scaled = static_cast<long double>(value);
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    scaled = std::round(scaled);                         // half away from zero
    char buf[400];
    // Below 9e18 the scaled value fits a long long. Larger values go to snprintf, as does NaN, for
    // which this comparison is false.
    if (std::fabs(scaled) < 9e18L) {
        auto n = static_cast<long long>(scaled);
        bool negative = n < 0;
        unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(n)
                                        : static_cast<unsigned long long>(n);
        std::string digits = std::to_string(u);
        if (decimals > 0) {
            // Zeros in front leave at least one digit before the point: -0.05 with two places
            // gives n = -5, "5" becomes "005", then "0.05" and "-0.05".
            if (digits.size() <= static_cast<size_t>(decimals))
                digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
            digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
        }
        if (negative && u != 0) digits.insert(0, "-");
        std::snprintf(buf, sizeof buf, "%*s", width, digits.c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
    }
    return buf;
}
