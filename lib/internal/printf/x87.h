// Internal: the encoding of long double, and the x87 control word.
//
// long double on x86 is the x87 extended format: 64-bit significand with an
// explicit integer bit (bit 63), 15-bit biased exponent, sign bit, in the
// low 10 bytes of the object. On aarch64 and s390x it is IEEE binary128:
// sign bit, 15-bit biased exponent, 112-bit fraction with the integer bit
// implicit, in the target's byte order. Everything that looks at those
// fields, or at the FPU's precision-control setting, goes through this
// header; PORTKIT_LONG_DOUBLE_X87 says which of the two this target has.
#ifndef PORTKIT_INTERNAL_X87_H
#define PORTKIT_INTERNAL_X87_H

#include <float.h>
#include <stdint.h>
#include <string.h>

// PORTKIT_LONG_DOUBLE_FORMAT: 1 the x87 extended format, 2 IEEE binary128,
// 3 the IBM pair of doubles (powerpc), 4 the same format as double (arm).
#if defined(__x86_64__) || defined(__i386__)
#define PORTKIT_LONG_DOUBLE_FORMAT 1
#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384
#define PORTKIT_LONG_DOUBLE_FORMAT 2
#elif LDBL_MANT_DIG == 106
#define PORTKIT_LONG_DOUBLE_FORMAT 3
#elif LDBL_MANT_DIG == 53
#define PORTKIT_LONG_DOUBLE_FORMAT 4
#else
#error "internal/x87.h knows no such long double format"
#endif
#define PORTKIT_LONG_DOUBLE_X87 (PORTKIT_LONG_DOUBLE_FORMAT == 1)

#if PORTKIT_LONG_DOUBLE_X87
namespace portkit::x87 {

inline constexpr uint16_t kExponentMax = 0x7FFF;
inline constexpr uint64_t kIntegerBit = uint64_t{1} << 63;

struct fields {
  uint64_t significand; // bit 63 is the explicit integer bit
  uint16_t exponent;    // biased, 15 bits
  bool negative;
};

// Reads the fields by copying bytes: no floating-point operation touches
// the value, so signalling NaNs and invalid encodings raise nothing.
inline fields decompose(const long double &x) {
  unsigned char bytes[10];
  memcpy(bytes, &x, sizeof bytes);
  fields f;
  memcpy(&f.significand, bytes, 8);
  uint16_t top;
  memcpy(&top, bytes + 8, 2);
  f.exponent = top & kExponentMax;
  f.negative = (top & 0x8000) != 0;
  return f;
}

// The inverse, for building arbitrary encodings (tests use it for
// pseudo-denormals, unnormals and pseudo-infinities).
inline long double compose(const fields &f) {
  long double x = 0.0L; // also clears the six padding bytes
  unsigned char bytes[10];
  memcpy(bytes, &f.significand, 8);
  const uint16_t top =
      static_cast<uint16_t>((f.exponent & kExponentMax) | (f.negative ? 0x8000 : 0));
  memcpy(bytes + 8, &top, 2);
  memcpy(&x, bytes, sizeof bytes);
  return x;
}

// A zero or one of the two canonical infinities, told from the encoding.
// Whether F is a NaN: besides quiet and signalling NaNs, every encoding the
// FPU treats as invalid (pseudo-denormals, unnormals, pseudo-infinities and
// pseudo-NaNs); only the two canonical infinities have the exponent all ones
// and are no NaN.
inline bool is_nan(const fields &f) {
  const bool integer_bit = (f.significand & kIntegerBit) != 0;
  if (f.exponent == 0) return integer_bit; // pseudo-denormal
  if (f.exponent == kExponentMax) return f.significand != kIntegerBit;
  return !integer_bit; // unnormal
}

inline bool zero_or_infinity(const fields &f) {
  if (f.exponent == 0) return f.significand == 0;
  return f.exponent == kExponentMax && f.significand == kIntegerBit;
}

// Precision-control field of the control word (bits 8-9); 0x300 selects
// the full 64-bit significand.
inline constexpr uint16_t kPrecisionExtended = 0x300;

inline uint16_t control_word() {
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}

inline void set_control_word(uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }

// Runs a scope with extended precision selected, whatever precision the
// caller left the FPU in, and puts the caller's control word back at its end.
class extended_precision {
public:
  extended_precision() : saved_(control_word()) {
    set_control_word(static_cast<uint16_t>(saved_ | kPrecisionExtended));
  }
  ~extended_precision() { set_control_word(saved_); }
  extended_precision(const extended_precision &) = delete;
  extended_precision &operator=(const extended_precision &) = delete;

private:
  uint16_t saved_;
};

} // namespace portkit::x87

#elif PORTKIT_LONG_DOUBLE_FORMAT == 2

namespace portkit::binary128 {

inline constexpr uint16_t kExponentMax = 0x7FFF;
inline constexpr uint64_t kFractionHighMask = (uint64_t{1} << 48) - 1;

struct fields {
  uint64_t fraction_high; // the top 48 bits of the 112-bit fraction
  uint64_t fraction_low;  // the low 64 bits
  uint16_t exponent;      // biased, 15 bits
  bool negative;
};

// The two 64-bit halves of the object, most significant first, whatever the
// byte order.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline constexpr int kHigh = 0, kLow = 1;
#else
inline constexpr int kHigh = 1, kLow = 0;
#endif

// Reads the fields by copying bytes, as the x87 decomposition does: no
// floating-point operation, so a signalling NaN raises nothing.
inline fields decompose(const long double &x) {
  static_assert(sizeof(long double) == 16, "binary128 is 16 bytes");
  uint64_t half[2];
  memcpy(half, &x, sizeof half);
  const uint64_t high = half[kHigh];
  return {high & kFractionHighMask, half[kLow], static_cast<uint16_t>((high >> 48) & kExponentMax),
          (high >> 63) != 0};
}

// The inverse, for building arbitrary encodings (signalling NaNs, NaNs with
// a single fraction bit) in tests.
inline long double compose(const fields &f) {
  uint64_t half[2];
  half[kHigh] = (f.fraction_high & kFractionHighMask) |
                (uint64_t{static_cast<uint16_t>(f.exponent & kExponentMax)} << 48) |
                (uint64_t{f.negative} << 63);
  half[kLow] = f.fraction_low;
  long double x;
  memcpy(&x, half, sizeof x);
  return x;
}

// A zero or an infinity, told from the encoding.
inline bool zero_or_infinity(const fields &f) {
  return (f.exponent == 0 || f.exponent == kExponentMax) && (f.fraction_high | f.fraction_low) == 0;
}

} // namespace portkit::binary128

#endif

#endif
