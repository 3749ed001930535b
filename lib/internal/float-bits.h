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

#include <portkit/isnanl.h>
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

// Hexadecimal digits for "%a": LEAD, then DIGITS fraction digits FRAC
// (most significant first), times 2^E.
struct hex {
  unsigned char frac[28];
  unsigned digits = 0;
  unsigned lead = 0;
  int e = 0;
  bool negative = false;
  kind what = kind::zero;
};

inline uint64_t bits_of(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

inline void set_fraction(hex &h, uint64_t high, uint64_t low, unsigned digits) {
  // HIGH:LOW holds DIGITS hex digits, right aligned.
  h.digits = digits;
  for (unsigned i = digits; i-- > 0;) {
    h.frac[i] = static_cast<unsigned char>(low & 15);
    low = (low >> 4) | (high << 60);
    high >>= 4;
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

inline void decompose(double x, binary<kDoubleWords> &b) {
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
inline constexpr bool kLongDoubleHex = true;

inline kind class_of(long double x) {
  const x87::fields f = x87::decompose(x);
  if (rpl_isnanl(x)) return kind::nan;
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
  h.e = (f.exponent == 0 ? 1 : static_cast<int>(f.exponent)) - 16383 - 3;
  set_fraction(h, 0, f.significand & ((uint64_t{1} << 60) - 1), 15);
}

#elif PORTKIT_LONG_DOUBLE_FORMAT == 2
inline constexpr size_t kLongDoubleWords = 4;
inline constexpr bool kLongDoubleHex = true;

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
// The value is the exact sum of two doubles, the second at most half a
// unit in the last place of the first; its binary digits can span from
// 2^1023 down to 2^-1074.
inline constexpr size_t kLongDoubleWords = 72;
// "%La" of the pair is not read here yet.
inline constexpr bool kLongDoubleHex = false;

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

inline void decompose(long double x, binary<kLongDoubleWords> &b) {
  double high, low;
  halves(x, high, low);
  binary<kDoubleWords> h, l;
  decompose(high, h);
  decompose(low, l);
  b.negative = h.negative;
  b.what = h.what;
  b.nw = 2;
  b.w[0] = h.w[0];
  b.w[1] = h.w[1];
  b.e = h.e;
  if (h.what != kind::finite || l.what != kind::finite) return;
  // m = h.m * 2^(h.e - l.e) +- l.m, at l's exponent.
  const unsigned shift = static_cast<unsigned>(h.e - l.e);
  const size_t words = shift / 32, bits = shift % 32;
  uint32_t m[kLongDoubleWords] = {};
  const uint64_t hm = (uint64_t{h.w[1]} << 32) | h.w[0];
  for (int k = 0; k < 3; ++k) {
    const uint64_t part = k == 0      ? hm << bits
                          : bits == 0 ? (k == 1 ? hm >> 32 : 0)
                                      : hm >> (32 * k - bits);
    m[words + k] |= static_cast<uint32_t>(part);
  }
  const uint64_t lm = (uint64_t{l.w[1]} << 32) | l.w[0];
  uint64_t carry = 0;
  if (l.negative == h.negative) {
    for (size_t i = 0; i < kLongDoubleWords; ++i) {
      const uint64_t add = i == 0 ? (lm & 0xFFFFFFFFu) : i == 1 ? lm >> 32 : 0;
      const uint64_t v = m[i] + add + carry;
      m[i] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
  } else {
    for (size_t i = 0; i < kLongDoubleWords; ++i) {
      const uint64_t sub = (i == 0 ? (lm & 0xFFFFFFFFu) : i == 1 ? lm >> 32 : 0) + carry;
      carry = m[i] < sub;
      m[i] = static_cast<uint32_t>(m[i] - sub);
    }
  }
  memcpy(b.w, m, sizeof m);
  b.nw = kLongDoubleWords;
  b.e = l.e;
}

inline void decompose(long double, hex &h) { h.what = kind::nan; }

#else
inline constexpr size_t kLongDoubleWords = kDoubleWords;
inline constexpr bool kLongDoubleHex = true;

inline kind class_of(long double x) { return fields_of(static_cast<double>(x)).what; }
inline void decompose(long double x, binary<kLongDoubleWords> &b) {
  decompose(static_cast<double>(x), b);
}
inline void decompose(long double x, hex &h) { decompose(static_cast<double>(x), h); }
#endif

} // namespace portkit::float_bits

#endif
