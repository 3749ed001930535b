// Internal: double and long double as the printers see them.
//
// The one place that reads a floating-point encoding for the formatting
// engine: the class of a value, and a finite one as an integer times a
// power of two (for the decimal digits) or as hexadecimal digits (for
// "%a"). Every long double format of the targets is read here: the x87
// extended format and binary128 through x87.h, the IBM pair of doubles
// (whose sum is an exact binary number) and the long double that is a
// double. Bytes are copied, never computed with: a signalling NaN raises
// nothing, and neither flushed denormals nor a rounding mode change a bit.
#ifndef PORTKIT_INTERNAL_FLOAT_BITS_H
#define PORTKIT_INTERNAL_FLOAT_BITS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "x87.h"

namespace portkit::float_bits {

enum class kind : unsigned char { zero, finite, infinity, nan };

// |x| = m * 2^e, m in 32-bit words, least significant first.
template <size_t Words> struct binary {
  uint32_t w[Words];
  size_t nw = 0;
  int e = 0;
  bool negative = false;
  kind what = kind::zero;

  void set(uint64_t high, uint64_t low, int exponent) {
    w[0] = static_cast<uint32_t>(low);
    w[1] = static_cast<uint32_t>(low >> 32);
    nw = 2;
    if constexpr (Words >= 4) {
      w[2] = static_cast<uint32_t>(high);
      w[3] = static_cast<uint32_t>(high >> 32);
      nw = 4;
    }
    e = exponent;
  }
  // The highest set bit's weight plus one: |x| < 2^top().
  int top() const {
    for (size_t i = nw; i-- > 0;)
      if (w[i] != 0) return e + static_cast<int>(32 * i) + 32 - __builtin_clz(w[i]);
    return e;
  }
  // Moves trailing zero bits of m into e.
  void strip_trailing_zeros() {
    size_t i = 0;
    while (i < nw && w[i] == 0) ++i;
    if (i == nw) return;
    const unsigned z = static_cast<unsigned>(__builtin_ctz(w[i]));
    if (i != 0) {
      memmove(w, w + i, (nw - i) * sizeof w[0]);
      nw -= i;
      e += static_cast<int>(32 * i);
    }
    if (z != 0) {
      for (size_t k = 0; k < nw; ++k) w[k] = (w[k] >> z) | (k + 1 < nw ? w[k + 1] << (32 - z) : 0);
      e += static_cast<int>(z);
    }
  }
};

// Hexadecimal digits for "%a": LEAD, then DIGITS fraction digits, packed
// four bits a digit from the top of HIGH:LOW (the first digit is bits
// 124-127 of HIGH, every bit past the last digit zero), times 2^E.
struct hex {
  uint64_t high = 0;
  uint64_t low = 0;
  unsigned digits = 0;
  unsigned used = 0; // DIGITS without the trailing zeros
  unsigned lead = 0;
  int e = 0;
  bool negative = false;
  kind what = kind::zero;

  // Fraction digit I (0 past the last).
  unsigned digit(unsigned i) const {
    if (i >= 32) return 0;
    const uint64_t w = i < 16 ? high : low;
    return static_cast<unsigned>(w >> (60 - 4 * (i % 16))) & 15;
  }
};

inline uint64_t bits_of(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

inline void set_fraction(hex &h, uint64_t high, uint64_t low, unsigned digits) {
  // HIGH:LOW holds DIGITS hex digits, right aligned: moved to the top.
  h.digits = digits;
  const unsigned zeros = low != 0    ? static_cast<unsigned>(__builtin_ctzll(low)) / 4
                         : high != 0 ? (64 + static_cast<unsigned>(__builtin_ctzll(high))) / 4
                                     : digits;
  h.used = digits - zeros;
  const unsigned shift = 128 - 4 * digits; // 16 to 76
  if (shift >= 64) {
    h.high = low << (shift - 64);
    h.low = 0;
  } else {
    h.high = (high << shift) | (low >> (64 - shift));
    h.low = low << shift;
  }
}

// A double's fields: class, sign, the 52 fraction bits and the biased
// exponent.
struct double_fields {
  uint64_t fraction;
  unsigned exponent;
  bool negative;
  kind what;
};

inline double_fields fields_of(double x) {
  const uint64_t b = bits_of(x);
  double_fields f{b & ((uint64_t{1} << 52) - 1), static_cast<unsigned>((b >> 52) & 0x7FF),
                  (b >> 63) != 0, kind::finite};
  if (f.exponent == 0x7FF)
    f.what = f.fraction == 0 ? kind::infinity : kind::nan;
  else if (f.exponent == 0 && f.fraction == 0)
    f.what = kind::zero;
  return f;
}

inline constexpr size_t kDoubleWords = 2;

template <size_t Words> void decompose(double x, binary<Words> &b) {
  const double_fields f = fields_of(x);
  b.negative = f.negative;
  b.what = f.what;
  if (f.exponent == 0)
    b.set(0, f.fraction, -1074);
  else
    b.set(0, f.fraction | (uint64_t{1} << 52), static_cast<int>(f.exponent) - 1075);
}

inline void decompose(double x, hex &h) {
  const double_fields f = fields_of(x);
  h.negative = f.negative;
  h.what = f.what;
  h.lead = f.exponent != 0;
  h.e = f.what == kind::zero ? 0 : f.exponent == 0 ? -1022 : static_cast<int>(f.exponent) - 1023;
  set_fraction(h, 0, f.fraction, 13);
}

#if PORTKIT_LONG_DOUBLE_FORMAT == 1
inline constexpr size_t kLongDoubleWords = 2;

inline kind class_of(long double x) {
  const x87::fields f = x87::decompose(x);
  if (x87::is_nan(f)) return kind::nan;
  if (f.exponent == x87::kExponentMax) return kind::infinity;
  return f.significand == 0 ? kind::zero : kind::finite;
}

inline void decompose(long double x, binary<kLongDoubleWords> &b) {
  const x87::fields f = x87::decompose(x);
  b.negative = f.negative;
  b.what = class_of(x);
  b.set(0, f.significand, (f.exponent == 0 ? 1 : static_cast<int>(f.exponent)) - 16383 - 63);
}

// The explicit integer bit leads: the first hex digit is the top four
// bits of the significand, as the C library prints it.
inline void decompose(long double x, hex &h) {
  const x87::fields f = x87::decompose(x);
  h.negative = f.negative;
  h.what = class_of(x);
  h.lead = static_cast<unsigned>(f.significand >> 60);
  h.e = h.what == kind::zero ? 0 : (f.exponent == 0 ? 1 : static_cast<int>(f.exponent)) - 16383 - 3;
  set_fraction(h, 0, f.significand & ((uint64_t{1} << 60) - 1), 15);
}

#elif PORTKIT_LONG_DOUBLE_FORMAT == 2
inline constexpr size_t kLongDoubleWords = 4;

inline kind class_of(long double x) {
  const binary128::fields f = binary128::decompose(x);
  const bool fraction = (f.fraction_high | f.fraction_low) != 0;
  if (f.exponent == binary128::kExponentMax) return fraction ? kind::nan : kind::infinity;
  return f.exponent == 0 && !fraction ? kind::zero : kind::finite;
}

inline void decompose(long double x, binary<kLongDoubleWords> &b) {
  const binary128::fields f = binary128::decompose(x);
  b.negative = f.negative;
  b.what = class_of(x);
  if (f.exponent == 0)
    b.set(f.fraction_high, f.fraction_low, 1 - 16383 - 112);
  else
    b.set(f.fraction_high | (uint64_t{1} << 48), f.fraction_low,
          static_cast<int>(f.exponent) - 16383 - 112);
}

inline void decompose(long double x, hex &h) {
  const binary128::fields f = binary128::decompose(x);
  h.negative = f.negative;
  h.what = class_of(x);
  h.lead = f.exponent != 0;
  h.e = h.what == kind::zero ? 0 : f.exponent == 0 ? -16382 : static_cast<int>(f.exponent) - 16383;
  set_fraction(h, f.fraction_high, f.fraction_low, 28);
}

#elif PORTKIT_LONG_DOUBLE_FORMAT == 3
// The value is the sum of two doubles. The C library prints it from one
// significand made of both, and so does this: the first double's 52
// fraction bits HI, then a 64-bit word LO whose bit 59 weighs as the bit
// 53 places below HI's last, the second double's significand shifted there
// (the shift amount taken modulo 128, and a shift of 64 to 127 leaving
// nothing, as the target's shift instructions do), the top four bits of LO
// falling on HI's last four and OR-ed into them. A second double of the
// other sign is subtracted from LO and borrows from HI. "%La" shows all
// 112 bits; the decimal digits are those of the 106 down to LO's bit 7.
// For any value arithmetic makes that is the exact sum; for other pairs it
// is the C library's reading, reproduced.
inline constexpr size_t kLongDoubleWords = 4;

inline void halves(long double x, double &high, double &low) {
  double d[2];
  memcpy(d, &x, sizeof d);
  high = d[0];
  low = d[1];
}

inline kind class_of(long double x) {
  double high, low;
  halves(x, high, low);
  return fields_of(high).what;
}

struct ibm_significand {
  uint64_t hi, lo;
  unsigned exponent; // biased, the first double's (one less after a borrow)
  bool subnormal;    // the first double
  bool negative;
  kind what;
};

inline ibm_significand read_ibm(long double x) {
  double high, low;
  halves(x, high, low);
  const double_fields h = fields_of(high), l = fields_of(low);
  ibm_significand r{h.fraction, l.fraction << 7, h.exponent, h.exponent == 0, h.negative, h.what};
  if (l.exponent != 0)
    r.lo |= uint64_t{1} << 59;
  else
    r.lo <<= 1;
  const int ediff = static_cast<int>(h.exponent) - static_cast<int>(l.exponent) - 53;
  if (ediff > 0) {
    r.lo = ediff < 64 ? r.lo >> ediff : 0;
  } else if (ediff < 0) {
    const unsigned shift = static_cast<unsigned>(-ediff) % 128;
    r.lo = shift < 64 ? r.lo << shift : 0;
  }
  if (h.negative != l.negative && r.lo != 0) {
    r.lo = (uint64_t{1} << 60) - r.lo;
    if (r.hi == 0) { // a borrow from the implicit bit
      r.hi = 0x000FFFFFFFFFFFFEu | (r.lo >> 59);
      r.lo = 0x0FFFFFFFFFFFFFFFu & (r.lo << 1);
      --r.exponent;
    } else {
      --r.hi;
    }
  }
  return r;
}

inline void decompose(long double x, binary<kLongDoubleWords> &b) {
  const ibm_significand r = read_ibm(x);
  b.negative = r.negative;
  b.what = r.what;
  const uint64_t low_word = (r.hi << 53) | (r.lo >> 7);
  uint64_t high_word = r.hi >> 11;
  int e = static_cast<int>(r.exponent) - 1023 - 105;
  if (r.subnormal) // no implicit bit, the exponent of the smallest normal double
    e = 1 - 1023 - 105;
  else
    high_word |= uint64_t{1} << 41; // the implicit bit, 2^105
  b.set(high_word, low_word, e);
}

inline void decompose(long double x, hex &h) {
  const ibm_significand r = read_ibm(x);
  h.negative = r.negative;
  h.what = r.what;
  h.lead = r.exponent != 0;
  h.e = r.what == kind::zero ? 0 : r.exponent == 0 ? -1022 : static_cast<int>(r.exponent) - 1023;
  // HI:LO as 112 bits, right aligned: HI above bit 60, LO's top four OR-ed.
  set_fraction(h, r.hi >> 4, (r.hi << 60) | r.lo, 28);
}

#else
inline constexpr size_t kLongDoubleWords = kDoubleWords;

inline kind class_of(long double x) { return fields_of(static_cast<double>(x)).what; }
inline void decompose(long double x, binary<kLongDoubleWords> &b) {
  decompose(static_cast<double>(x), b);
}
inline void decompose(long double x, hex &h) { decompose(static_cast<double>(x), h); }
#endif

} // namespace portkit::float_bits

#endif
