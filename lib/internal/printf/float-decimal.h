// Internal: the exact decimal digits of a binary floating-point value.
//
// A finite value is m * 2^e with an integer m (float-bits.h reads m and e
// from the encoding). In base 10 it is N / 10^s: N = m * 2^e with s = 0 when
// e >= 0, and N = m * 5^-e with s = -e otherwise. N is kept as a big
// integer in base 10^9, so every digit is exact and the rounding of the
// printed text sees the whole value: only integer arithmetic on the bits,
// no floating-point operation (flushed denormals or the x87 precision
// control change nothing). Rounding follows the mode it is given, as the C
// library's printf follows the current rounding mode, ties to even when
// rounding to nearest.
#ifndef PORTKIT_INTERNAL_FLOAT_DECIMAL_H
#define PORTKIT_INTERNAL_FLOAT_DECIMAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "decimal-digits.h"

namespace portkit::float_decimal {

enum class rounding : unsigned char { nearest, upward, downward, toward_zero };

inline constexpr uint32_t kBase = 1000000000u;
inline constexpr uint32_t kPow10[10] = {1u,      10u,      100u,      1000u,      10000u,
                                        100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// The nine digits of V (below 10^9), leading zeros included, at Q.
inline void put_nine(char *q, uint32_t v) {
  const uint32_t low = v % 100000000u, high = low / 10000u, tail = low % 10000u;
  q[0] = static_cast<char>('0' + v / 100000000u);
  decimal::put_pair(q + 3, high / 100u);
  decimal::put_pair(q + 5, high % 100u);
  decimal::put_pair(q + 7, tail / 100u);
  decimal::put_pair(q + 9, tail % 100u);
}

// The limbs of every size of big below share these.

// The base-10^9 limbs L of the binary integer of NW 32-bit words W, least
// significant first (W is consumed); returns their count.
__attribute__((noinline)) inline size_t limbs_of_binary(uint32_t *l, uint32_t *w, size_t nw) {
  size_t n = 0;
  while (nw > 0 && w[nw - 1] == 0) --nw;
  while (nw > 0) {
    uint64_t rem = 0;
    for (size_t i = nw; i-- > 0;) {
      const uint64_t cur = (rem << 32) | w[i];
      w[i] = static_cast<uint32_t>(cur / kBase);
      rem = cur % kBase;
    }
    l[n++] = static_cast<uint32_t>(rem);
    while (nw > 0 && w[nw - 1] == 0) --nw;
  }
  return n;
}

// Writes the digits of the N limbs L (N > 0, the top one not zero) at Q;
// returns their end.
__attribute__((noinline)) inline char *write_limbs(const uint32_t *l, size_t n, char *q) {
  const unsigned top = decimal::decimal_digits(l[n - 1]);
  decimal::put_decimal(q + top, l[n - 1]);
  q += top;
  for (size_t i = n - 1; i-- > 0; q += 9) put_nine(q, l[i]);
  return q;
}

// A non-negative integer of at most LIMBS base-10^9 limbs, least
// significant first; n == 0 is zero. Sized by the caller for the largest
// value of its type, so no operation here checks for room.
template <size_t Limbs> struct big {
  uint32_t l[Limbs];
  size_t n = 0;

  // The binary integer of NW 32-bit words W, least significant first (W is
  // consumed).
  void set_binary(uint32_t *w, size_t nw) { n = limbs_of_binary(l, w, nw); }

  void set(uint64_t v) {
    n = 0;
    while (v != 0) {
      l[n++] = static_cast<uint32_t>(v % kBase);
      v /= kBase;
    }
  }

  // Multiplies by M, any M with M * (10^9 + 1) < 2^64.
  __attribute__((noinline)) void mul_small(uint64_t m) {
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t v = l[i] * m + carry;
      l[i] = static_cast<uint32_t>(v % kBase);
      carry = v / kBase;
    }
    while (carry != 0) {
      l[n++] = static_cast<uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  // In the largest steps mul_small takes: 2^34 and 5^14.
  void mul_pow2(unsigned e) {
    for (; e >= 34; e -= 34) mul_small(uint64_t{1} << 34);
    if (e != 0) mul_small(uint64_t{1} << e);
  }

  void mul_pow5(unsigned e) {
    static constexpr uint64_t kPow5_14 = 6103515625u;
    for (; e >= 14; e -= 14) mul_small(kPow5_14);
    if (e != 0) mul_small(decimal::kDecimalPowers[e] >> e); // 5^e
  }

  // Decimal digits; 1 for zero, which prints as "0".
  size_t digits() const {
    if (n == 0) return 1;
    return 9 * (n - 1) + decimal::decimal_digits(l[n - 1]);
  }

  // The digit of weight 10^J (0 past the top).
  unsigned digit(size_t j) const {
    const size_t i = j / 9;
    return i < n ? l[i] / kPow10[j % 9] % 10 : 0;
  }

  // Whether a digit of weight below 10^J is not zero.
  __attribute__((noinline)) bool nonzero_below(size_t j) const {
    size_t i = j / 9;
    if (i >= n) return n != 0;
    if (l[i] % kPow10[j % 9] != 0) return true;
    while (i-- > 0)
      if (l[i] != 0) return true;
    return false;
  }

  // Divides by 10^CUT, dropping the remainder.
  __attribute__((noinline)) void shift_right(size_t cut) {
    const size_t q = cut / 9;
    const unsigned r = static_cast<unsigned>(cut % 9);
    if (q >= n) {
      n = 0;
      return;
    }
    const size_t m = n - q;
    if (r == 0) {
      memmove(l, l + q, m * sizeof l[0]);
    } else {
      const uint32_t div = kPow10[r], mul = kPow10[9 - r];
      for (size_t i = 0; i < m; ++i) {
        const uint32_t high = q + i + 1 < n ? l[q + i + 1] % div : 0;
        l[i] = l[q + i] / div + high * mul;
      }
    }
    n = m;
    while (n > 0 && l[n - 1] == 0) --n;
  }

  void add_one() {
    for (size_t i = 0; i < n; ++i) {
      if (++l[i] < kBase) return;
      l[i] = 0;
    }
    l[n++] = 1;
  }

  // Trailing zero digits of a value that is not zero.
  size_t trailing_zeros() const {
    size_t z = 0, i = 0;
    while (l[i] == 0) {
      z += 9;
      ++i;
    }
    for (uint32_t v = l[i]; v % 10 == 0; v /= 10) ++z;
    return z;
  }

  // Writes digits() bytes at Q; returns their end.
  char *write(char *q) const {
    if (n == 0) {
      *q = '0';
      return q + 1;
    }
    return write_limbs(l, n, q);
  }
};

// Whether a value whose digits from weight 10^CUT on are kept rounds away
// from zero: DROPPED is its first dropped digit, REST whether any later one
// is not zero, ODD whether the last kept digit is odd.
inline bool rounds_up(unsigned dropped, bool rest, bool odd, bool negative, rounding mode) {
  switch (mode) {
  case rounding::nearest: return dropped > 5 || (dropped == 5 && (rest || odd));
  case rounding::upward: return !negative && (dropped != 0 || rest);
  case rounding::downward: return negative && (dropped != 0 || rest);
  case rounding::toward_zero: break;
  }
  return false;
}

// A decimal value k * 10^t, rounded as a conversion asks. k is either the
// big integer K or, after in_text(), the digit characters
// text[first, end) (no leading zero; first == end for zero): the leading
// digits of an expansion are made as characters, and rounded and written
// as such, never turned into limbs.
template <size_t Limbs> struct decimal_value {
  // Room for the most digits made as characters, a step's nine past them,
  // one in front for a carry and eight more for leading zeros skipped.
  static constexpr size_t kTextDigits = 80;

  big<Limbs> k;
  long t = 0;
  char text[kTextDigits + 19];
  size_t first = 1, end = 1;
  bool textual = false;

  // Takes text[FROM, TO) as k, its leading zeros dropped (FROM >= 1).
  __attribute__((noinline)) void in_text(size_t from, size_t to) {
    while (from < to && text[from] == '0') ++from;
    first = from;
    end = to;
    textual = true;
  }

  bool zero() const { return textual ? first == end : k.n == 0; }

  // Decimal digits; 1 for zero, which prints as "0".
  size_t digits() const {
    if (!textual) return k.digits();
    return first == end ? 1 : end - first;
  }

  // k's digits from weight 10^CUT on, rounded; nothing changes for CUT <= 0
  // (as for the digits made as characters, mostly rounded already).
  void round_at(long cut, bool negative, rounding mode) {
    if (cut > 0) cut_at(static_cast<size_t>(cut), negative, mode);
  }

  __attribute__((noinline)) void cut_at(size_t c, bool negative, rounding mode) {
    const long cut = static_cast<long>(c);
    t += cut;
    if (!textual) {
      const bool up =
          rounds_up(k.digit(c - 1), k.nonzero_below(c - 1), (k.digit(c) & 1) != 0, negative, mode);
      k.shift_right(c);
      if (up) k.add_one();
      return;
    }
    const size_t n = end - first;
    // The digit of weight 10^J.
    const auto digit = [&](size_t j) {
      return j < n ? static_cast<unsigned>(text[end - 1 - j] - '0') : 0u;
    };
    bool rest = false;
    for (size_t j = 0; j + 1 < c && j < n && !rest; ++j) rest = text[end - 1 - j] != '0';
    const bool up = rounds_up(digit(c - 1), rest, (digit(c) & 1) != 0, negative, mode);
    end = n > c ? end - c : first;
    if (!up) return;
    size_t i = end;
    while (i > first && text[i - 1] == '9') text[--i] = '0';
    if (i > first)
      ++text[i - 1];
    else
      text[--first] = '1'; // all nines, or nothing kept: one digit more
  }

  // The decimal exponent of the first digit (0 for zero).
  long exponent() const { return zero() ? 0 : static_cast<long>(digits()) - 1 + t; }

  // Drops one trailing zero after a carry made k one digit longer than
  // DIGITS.
  void renormalize(size_t digits_wanted) {
    if (zero() || digits() <= digits_wanted) return;
    ++t;
    if (textual)
      --end;
    else
      k.shift_right(1);
  }

  __attribute__((noinline)) void strip_zeros() {
    if (zero()) {
      t = 0;
      return;
    }
    if (textual) {
      while (text[end - 1] == '0') {
        --end;
        ++t;
      }
      return;
    }
    const size_t z = k.trailing_zeros();
    k.shift_right(z);
    t += static_cast<long>(z);
  }

  // Writes digits() bytes at Q; returns their end.
  char *write(char *q) const {
    if (!textual) return k.write(q);
    if (first == end) {
      *q = '0';
      return q + 1;
    }
    memcpy(q, text + first, end - first);
    return q + (end - first);
  }
};

} // namespace portkit::float_decimal

#endif
