// The six-byte floating-point number of every amount: byte 0 the exponent biased by 129
// (0 means zero), bytes 1-5 a 39-bit fraction with an implicit leading 1, bit 7 of byte 5 the
// sign. Arithmetic rounds each result to that precision; overflow is run-time error 205.
#pragma once
#include <array>
#include <cstdint>
#include <string>

class Real48 {
public:
    Real48() = default;                    // zero: six zero bytes
    static Real48 FromBytes(const std::array<uint8_t, 6>& bytes);
    static Real48 FromBytes(const uint8_t* bytes);        // six bytes
    static Real48 FromDouble(double value);               // rounded to 39 fraction bits
    static Real48 FromCents(int64_t cents);
    std::array<uint8_t, 6> Bytes() const { return Raw; }
    void Store(uint8_t* out) const;                       // six bytes
    double Value() const;
    bool IsZero() const { return Raw[0] == 0; }

    friend Real48 operator+(Real48 a, Real48 b);
    friend Real48 operator-(Real48 a, Real48 b);
    friend Real48 operator*(Real48 a, Real48 b);
    friend Real48 operator/(Real48 a, Real48 b);          // by zero: run-time error 200
    friend Real48 operator-(Real48 a);
    Real48& operator+=(Real48 b) { return *this = *this + b; }
    Real48& operator-=(Real48 b) { return *this = *this - b; }
    friend bool operator==(Real48 a, Real48 b) { return a.Value() == b.Value(); }
    friend auto operator<=>(Real48 a, Real48 b) { return a.Value() <=> b.Value(); }

private:
    std::array<uint8_t, 6> Raw{};
};

inline double ToDouble(Real48 v) { return v.Value(); }

// Fixed-point text as the run time writes it: `decimals` places, rounded half away from
// zero, "-" for negatives, right-aligned in at least `width` characters.
std::string FormatFixed(double value, int width, int decimals);
inline std::string FormatFixed(Real48 value, int width, int decimals) {
    return FormatFixed(value.Value(), width, decimals);
}
