// Internal: the x87 80-bit extended format and the x87 control word.
//
// long double on x86-64 is the x87 extended format: 64-bit significand with
// an explicit integer bit (bit 63), 15-bit biased exponent, sign bit, in the
// low 10 bytes of the 16-byte object. Everything that looks at those fields,
// or at the FPU's precision-control setting, goes through this header.
#ifndef PORTKIT_INTERNAL_X87_H
#define PORTKIT_INTERNAL_X87_H

#include <stdint.h>
#include <string.h>

#if !defined(__x86_64__) && !defined(__i386__)
#error "internal/x87.h knows only the x87 extended format"
#endif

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

#endif
