// Internal: the text of a finite double or long double in "fFeEgG".
//
// The digits are exact (float-decimal.h), rounded in the mode the caller
// reads, with the locale's radix character and, for the grouping flag, its
// thousands separator and grouping; byte for byte the C library's text.
// The text is described first (its length known before a byte is written)
// and then written straight into the output: no digit buffer, however
// large the precision, and nothing allocated.
#ifndef PORTKIT_INTERNAL_PRINTF_FLOAT_H
#define PORTKIT_INTERNAL_PRINTF_FLOAT_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <portkit/printf-parse.h>
#include "float-bits.h"
#include "float-decimal.h"
#include "printf-width.h"
#include "printf-write.h"

namespace portkit::printf_float {

using float_decimal::rounding;

// The LC_NUMERIC strings a floating-point text may use.
struct numeric {
  const char *radix = ".";
  size_t radix_len = 1;
  const char *separator = ""; // empty: no grouping
  size_t separator_len = 0;
  const char *grouping = "";
};

// A grouping byte that ends the grouping: CHAR_MAX, or a negative one
// where char is signed.
inline bool ends_grouping(char c) {
  return c == CHAR_MAX || (CHAR_MIN < 0 && static_cast<signed char>(c) < 0);
}

// How many separators the grouping puts into an integer of DIGITS digits,
// read as the C library reads it: each byte a group size from the right,
// the last repeated, CHAR_MAX or a negative or zero first byte no grouping.
__attribute__((noinline)) inline size_t separator_count(size_t digits, const numeric &nm) {
  const char *g = nm.grouping;
  if (nm.separator_len == 0 || *g == 0 || ends_grouping(*g)) return 0;
  size_t groups = 0;
  while (digits > static_cast<size_t>(*g)) {
    ++groups;
    digits -= static_cast<size_t>(*g++);
    if (ends_grouping(*g)) break;
    if (*g == 0) {
      groups += (digits - 1) / static_cast<size_t>(g[-1]);
      break;
    }
  }
  return groups;
}

// Spreads the DIGITS digits that end at SRC_END to end at DST_END (not
// before SRC_END), with the separators of the grouping between groups.
__attribute__((noinline, cold)) inline void spread_groups(char *dst_end, const char *src_end,
                                                          size_t digits, const numeric &nm) {
  const char *g = nm.grouping;
  size_t group = static_cast<size_t>(*g);
  bool repeating = false, last = false;
  while (digits > 0) {
    size_t n = last || group >= digits ? digits : group;
    dst_end -= n;
    src_end -= n;
    memmove(dst_end, src_end, n);
    digits -= n;
    if (digits == 0) break;
    dst_end -= nm.separator_len;
    memcpy(dst_end, nm.separator, nm.separator_len);
    if (!repeating) {
      ++g;
      if (ends_grouping(*g))
        last = true;
      else if (*g == 0)
        repeating = true;
      else
        group = static_cast<size_t>(*g);
    }
  }
}

// The decimal text of a finite value of a type whose largest exact
// expansion fits LIMBS base-10^9 limbs.
template <size_t Limbs> class decimal_text {
public:
  // Describes the text of the value M * 2^E (WORDS, E; M consumed) for
  // CONVERSION ('f', 'e', 'g' in either case) with OP: F's prefix and
  // padding, body_len. False when the text would pass the INT_MAX limit.
  template <size_t Words>
  [[gnu::always_inline]] bool describe(const printf_width::resolved &op, char conversion,
                                       float_bits::binary<Words> &b, rounding mode,
                                       const numeric &nm, printf_write::field &f) {
    nm_ = &nm;
    upper_ = conversion >= 'A' && conversion <= 'Z';
    const char lower = static_cast<char>(conversion | 0x20);
    const bool alt = (op.flags & DF_ALT) != 0;
    const size_t p = op.has_precision ? op.precision : 6;
    negative_ = b.negative;
    long before = 0;      // the exponent of the value before rounding
    bool rounded = false; // the digits are the conversion's, rounded already
    if (b.what == float_bits::kind::zero) {
      s_ = 0;
    } else {
      b.strip_trailing_zeros();
      if (lower == 'f' && tiny_for_fixed(b, p)) {
        // Every digit shown is 0, and so is the next: the value lies
        // between 0 and a tenth of the last unit.
        v_.k.n = 0;
        if (float_decimal::rounds_up(0, true, false, negative_, mode)) v_.k.set(1);
        v_.t = v_.k.n == 0 ? 0 : -static_cast<long>(p);
        return layout_fixed(op, p, alt, f);
      }
      const size_t sig = p == 0 ? 1 : p;
      const size_t keep = lower == 'e' ? p + 1 : sig;
      if (lower != 'f' && few_digits(b, keep, mode, before)) {
        rounded = true;
      } else if (b.e >= 0 || !leading_digits(b, lower == 'f', p, keep)) {
        load(b);
      }
    }
    v_.t = -s_;
    const long digits = static_cast<long>(v_.digits());
    if (!rounded) before = v_.zero() ? 0 : digits - 1 - s_;
    switch (lower) {
    case 'f':
      v_.round_at(s_ - static_cast<long>(p), negative_, mode);
      if (v_.zero()) v_.t = 0;
      return layout_fixed(op, p, alt, f);
    case 'e':
      v_.round_at(digits - static_cast<long>(p) - 1, negative_, mode);
      v_.renormalize(p + 1);
      return layout_exponent(op, p, alt, f);
    default: break;
    }
    // 'g': P significant digits, the style chosen by the exponent X of the
    // rounded value: fixed when -4 <= X < P. A value just below 10^P that
    // rounds up to it stays in the exponent style with no fraction digit,
    // as the C library prints it ("%#.3g" of 999.996 is "1.e+03").
    const size_t sig = p == 0 ? 1 : p;
    v_.round_at(digits - static_cast<long>(sig), negative_, mode);
    v_.renormalize(sig);
    const long x = v_.exponent();
    const long lsig = static_cast<long>(sig);
    if (x >= -4 && x < lsig) {
      size_t fd = static_cast<size_t>(lsig - 1 - x);
      if (!alt) {
        v_.strip_zeros();
        const size_t shown = v_.t < 0 ? static_cast<size_t>(-v_.t) : 0;
        if (shown < fd) fd = shown;
      }
      return layout_fixed(op, fd, alt, f);
    }
    size_t fd = sig - 1;
    if (x == lsig && before == lsig - 1) {
      fd = 0;
      v_.strip_zeros(); // a power of ten
    }
    if (!alt) {
      v_.strip_zeros();
      const size_t shown = v_.digits() - 1;
      if (shown < fd) fd = shown;
    }
    return layout_exponent(op, fd, alt, f);
  }

  // Writes the f.body_len bytes of the body at Q.
  void write(char *q) const {
    if (exponent_style_)
      write_exponent(q);
    else
      write_fixed(q);
  }

private:
  template <size_t Words> static bool tiny_for_fixed(const float_bits::binary<Words> &b, size_t p) {
    // |x| < 2^top <= 10^-(p+1) when -top >= (p+1) * log2(10).
    const int64_t top = b.top();
    return p < 100000 && -top * 10000 >= static_cast<int64_t>(p + 1) * 33220;
  }

  // The words of B's fraction, below its bit SHIFT, into A (the count
  // returned, without the zero words above), and its integer part, below
  // 2^128, into WHOLE.
  template <size_t Words>
  [[gnu::always_inline]] static size_t split_at(const float_bits::binary<Words> &b, unsigned shift,
                                                uint32_t *a, uint64_t *whole) {
    size_t n = 0;
    for (size_t i = 0; i < b.nw; ++i) {
      const size_t bit = 32 * i;
      if (bit + 32 <= shift) {
        a[n++] = b.w[i];
        continue;
      }
      const unsigned r = bit < shift ? shift - static_cast<unsigned>(bit) : 0;
      if (bit < shift) a[n++] = r == 0 ? 0 : b.w[i] & ((uint32_t{1} << r) - 1);
      const size_t at = bit + r - shift; // the first integer bit of this word
      const uint32_t v = b.w[i] >> r;
      if (v == 0) continue; // past the top: the integer part is below 2^128
      whole[at / 64] |= uint64_t{v} << (at % 64);
      if (at % 64 > 32 && at / 64 == 0) whole[1] |= uint64_t{v} >> (64 - at % 64);
    }
    while (n > 0 && a[n - 1] == 0) --n; // the words above are zeros
    return n;
  }

  // The N words of A times 5^E, in place (A has room for Capacity words);
  // the new count.
  template <size_t Capacity>
  [[gnu::always_inline]] static size_t times_pow5(uint32_t *a, size_t n, unsigned e) {
    // By up to 5^13 a step in 32-bit words, first, while the number is
    // short: what is left of E when the steps of 5^27 have taken the rest.
#if defined(__SIZEOF_INT128__)
    unsigned small = e % 27;
#else
    unsigned small = e;
#endif
    e -= small;
    while (small != 0) {
      const unsigned step = small < 13 ? small : 13;
      const uint32_t m = static_cast<uint32_t>(decimal::kDecimalPowers[step] >> step); // 5^step
      small -= step;
      uint64_t c = 0;
      for (size_t i = 0; i < n; ++i) {
        const uint64_t v = uint64_t{a[i]} * m + c;
        a[i] = static_cast<uint32_t>(v);
        c = v >> 32;
      }
      if (c != 0) a[n++] = static_cast<uint32_t>(c);
    }
#if defined(__SIZEOF_INT128__)
    if (e != 0) { // by 5^27 a step, in 64-bit words
      uint64_t w[Capacity / 2 + 1];
      size_t n64 = (n + 1) / 2;
      for (size_t i = 0; i < n64; ++i)
        w[i] = a[2 * i] | (2 * i + 1 < n ? uint64_t{a[2 * i + 1]} << 32 : 0);
      for (; e != 0; e -= 27) {
        static constexpr uint64_t kPow5_27 = 7450580596923828125u;
        uint64_t c = 0;
        for (size_t i = 0; i < n64; ++i) {
          const unsigned __int128 v = static_cast<unsigned __int128>(w[i]) * kPow5_27 + c;
          w[i] = static_cast<uint64_t>(v);
          c = static_cast<uint64_t>(v >> 64);
        }
        if (c != 0) w[n64++] = c;
      }
      n = 2 * n64;
      for (size_t i = 0; i < n64; ++i) {
        a[2 * i] = static_cast<uint32_t>(w[i]);
        a[2 * i + 1] = static_cast<uint32_t>(w[i] >> 32);
      }
      while (n > 0 && a[n - 1] == 0) --n;
    }
#endif
    return n;
  }

  // The fraction in the N words of A, below 2^SH, times 10^9: the integer
  // part (below 10^9) returned, the fraction left in A.
  [[gnu::always_inline]] static uint32_t next_nine(uint32_t *a, size_t &n, unsigned sh) {
    uint64_t c = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t v = uint64_t{a[i]} * 1000000000u + c;
      a[i] = static_cast<uint32_t>(v);
      c = v >> 32;
    }
    if (c != 0) a[n++] = static_cast<uint32_t>(c);
    const size_t q = sh / 32;
    const unsigned r = sh % 32;
    uint32_t d = 0; // in words q and q + 1
    if (q < n) {
      d = a[q] >> r;
      if (r != 0 && q + 1 < n) d |= a[q + 1] << (32 - r);
      a[q] &= r == 0 ? 0 : (uint32_t{1} << r) - 1;
      n = q + 1;
    }
    return d;
  }

  // Up to 17 significant digits of a value whose expansion to one digit
  // past them needs nothing wider than 128 bits: an integer below 2^64, or
  // a significand below 2^64 whose fraction, scaled below 1 by at most
  // 10^19, has at most 124 bits. The digits are made in one integer and
  // rounded there, exactly as the whole expansion would be; the KEEP of
  // them are left as the text, and BEFORE is the exponent of the first
  // digit before rounding. False (nothing done) for any other value.
  template <size_t Words>
  [[gnu::always_inline]] bool few_digits(const float_bits::binary<Words> &b, size_t keep,
                                         rounding mode, long &before) {
#if defined(__SIZEOF_INT128__)
    using u128 = unsigned __int128;
    const uint64_t *pow10 = decimal::kDecimalPowers;
    if (keep > 17) return false;
    for (size_t i = 2; i < b.nw; ++i)
      if (b.w[i] != 0) return false; // m has more than 64 bits
    const int top = b.top();
    if (top > 64) return false;
    const uint64_t m = b.w[0] | (b.nw > 1 ? uint64_t{b.w[1]} << 32 : 0);
    const unsigned want = static_cast<unsigned>(keep) + 1; // and one to round by
    uint64_t d;                                            // the digits made
    unsigned nd;                                           // how many
    long x;                                                // the exponent of the first
    u128 f = 0; // the fraction not yet made into digits, over 2^sh
    unsigned sh = 0;
    bool rest = false; // a dropped digit of the integer part is not zero
    if (top > 0) {
      uint64_t whole = m;
      if (b.e >= 0) {
        whole <<= b.e;
      } else { // below 2^64 with an integer part: sh < 64
        sh = static_cast<unsigned>(-b.e);
        whole >>= sh;
        f = m & ((uint64_t{1} << sh) - 1);
      }
      nd = decimal::decimal_digits(whole);
      x = static_cast<long>(nd) - 1;
      d = whole;
      if (nd > want) {
        const uint64_t unit = pow10[nd - want];
        d = whole / unit;
        rest = whole % unit != 0;
        nd = want;
      }
    } else {
      // Scaled by 10^k = 5^k * 2^k below 1, and above 1/20: 10^k <= 2^-top,
      // from a bound below log10(2) (78913 / 2^18).
      const unsigned k = static_cast<unsigned>((static_cast<uint64_t>(-top) * 78913) >> 18);
      if (k > 19 || static_cast<unsigned>(-b.e) - k > 124) return false;
      sh = static_cast<unsigned>(-b.e) - k;
      f = static_cast<u128>(m) * (pow10[k] >> k);
      x = -static_cast<long>(k);
      d = 0;
      const u128 mask = (static_cast<u128>(1) << sh) - 1;
      while (d == 0) { // a leading zero of the scaled value is skipped
        f *= 10;
        d = static_cast<uint64_t>(f >> sh);
        f &= mask;
        --x;
      }
      nd = 1;
    }
    if (sh < 64 && nd < want) { // the rest in one product: f * 10^18 < 2^128
      const unsigned j = want - nd;
      const u128 t = static_cast<u128>(static_cast<uint64_t>(f)) * pow10[j];
      d = d * pow10[j] + static_cast<uint64_t>(t >> sh);
      f = static_cast<uint64_t>(t) & ((uint64_t{1} << sh) - 1);
      nd = want;
    }
    // f * 10^j stays below 2^128 while 10^j < 2^(128 - sh): j <= jmax.
    const u128 mask = (static_cast<u128>(1) << sh) - 1;
    const unsigned jmax = ((128 - sh) * 77) >> 8;
    while (nd < want) {
      const unsigned j = want - nd < jmax ? want - nd : jmax;
      f *= pow10[j];
      d = d * pow10[j] + static_cast<uint64_t>(f >> sh);
      f &= mask;
      nd += j;
    }
    rest = rest || f != 0;
    const unsigned dropped = static_cast<unsigned>(d % 10);
    d /= 10;
    before = x;
    if (float_decimal::rounds_up(dropped, rest, (d & 1) != 0, negative_, mode) &&
        ++d == pow10[keep]) { // 99...9 rounded up: one digit more, dropped as a 0
      d = pow10[keep - 1];
      ++x;
    }
    decimal::put_decimal(v_.text + 1 + keep, d);
    v_.first = 1; // no leading zero
    v_.end = 1 + keep;
    v_.textual = true;
    s_ = static_cast<long>(keep) - 1 - x;
    return true;
#else
    (void)b, (void)keep, (void)mode, (void)before;
    return false;
#endif
  }

  // The common precisions of a value with a fraction (e < 0), without the
  // whole expansion: the binary fraction is multiplied by 10 for each
  // digit, exactly, so the digits are the expansion's own; one more digit,
  // a 1, stands for the rest when any of it is not zero. Every rounding
  // above that last digit sees what it would see in the whole expansion.
  // For FIXED, the digits down to 10^-(P+1); otherwise KEEP significant
  // ones and one more; the conversion rounds them as the whole expansion.
  // False (nothing done) when that is more than this way takes.
  template <size_t Words>
  bool leading_digits(const float_bits::binary<Words> &b, bool fixed, size_t p, size_t keep) {
    static constexpr size_t kMaxDigits = decltype(v_)::kTextDigits;
    const size_t sig = keep + 1; // and one to round by
    // The fraction has -e bits (below 2^16500 for every format).
    static constexpr size_t kFractionWords = Limbs < 200 ? 40 : 520;
    const unsigned shift = static_cast<unsigned>(-b.e);
    const int top = b.top();
    if (top > 128 || shift / 32 + 3 > kFractionWords) return false;
    // From one byte in (room for a carry), and a step's nine past the last;
    // a first step's leading zeros are skipped by moving the start past them.
    char *digits = v_.text + 1;
    size_t nd = 0;
    uint32_t a[kFractionWords];
    uint64_t whole[2] = {};
    size_t n = split_at(b, shift, a, whole);
    unsigned sh = shift;
    long last; // the weight, 10^last, of the last digit made
    size_t want;
    if (top > 0) {
      float_decimal::big<8> w;
      // A significand of 64 bits or fewer with a fraction has an integer
      // part below 2^64.
      if (Words <= 2 || top <= 64) { // in 64-bit arithmetic
        w.set(whole[0]);
      } else {
        uint32_t words[4] = {static_cast<uint32_t>(whole[0]), static_cast<uint32_t>(whole[0] >> 32),
                             static_cast<uint32_t>(whole[1]),
                             static_cast<uint32_t>(whole[1] >> 32)};
        w.set_binary(words, 4);
      }
      nd = static_cast<size_t>(w.write(digits) - digits);
      want = fixed ? nd + p + 1 : (sig > nd ? sig : nd);
      last = 0;
    } else if (fixed) {
      want = p + 1;
      last = 0;
    } else {
      // Scaled by 10^k to [1/20, 1): 10^k <= 2^-top, from a bound below
      // log10(2) (78913 / 2^18).
      const unsigned k = static_cast<unsigned>((static_cast<uint64_t>(-top) * 78913) >> 18);
      n = times_pow5<kFractionWords>(a, n, k);
      sh -= k;
      want = sig;
      last = -static_cast<long>(k);
    }
    if (want > kMaxDigits) return false;
    bool significant = top > 0 || fixed;
    bool rest = false;
    // The next nine digits, CHUNK, of the expansion: those past WANT only
    // tell whether the rest is zero.
    const auto take = [&](uint32_t chunk) {
      char *t = digits + nd; // room for nine
      float_decimal::put_nine(t, chunk);
      size_t got = 9;
      if (!significant) { // the leading zeros of the scaled value
        got = chunk == 0 ? 0 : decimal::decimal_digits(chunk);
        last -= static_cast<long>(9 - got);
        if (got != 0) digits += 9 - got; // nd is 0
        significant = got != 0;
      }
      const size_t use = got < want - nd ? got : want - nd;
      rest = rest || chunk % float_decimal::kPow10[got - use] != 0;
      last -= static_cast<long>(use);
      nd += use;
    };
#if defined(__SIZEOF_INT128__)
    if (sh <= 98) { // the fraction (below 2^sh) in one 128-bit integer, times 10^9
      unsigned __int128 f = 0;
      for (size_t i = n < 4 ? n : 4; i-- > 0;) f = (f << 32) | a[i];
      const unsigned __int128 mask = (static_cast<unsigned __int128>(1) << sh) - 1;
      while (nd < want) {
        f *= float_decimal::kBase;
        take(static_cast<uint32_t>(f >> sh));
        f &= mask;
      }
      rest = rest || f != 0;
      n = 0;
    }
#endif
    // Nine digits a step, each step a pass over the words.
    while (nd < want) take(next_nine(a, n, sh));
    for (size_t i = 0; i < n && !rest; ++i) rest = a[i] != 0;
    // A rest that is not zero stands as a last digit 1, below every place
    // the conversion rounds at.
    if (rest) {
      digits[nd++] = '1';
      --last;
    }
    const size_t from = static_cast<size_t>(digits - v_.text);
    v_.in_text(from, from + nd);
    s_ = -last;
    return true;
  }

  template <size_t Words> __attribute__((noinline)) void load(float_bits::binary<Words> &b) {
    if (b.e >= 0 && b.top() <= 64) { // an integer below 2^64: m in the low two words
      const uint64_t m = b.w[0] | (b.nw > 1 ? uint64_t{b.w[1]} << 32 : 0);
      v_.k.set(m << b.e);
      s_ = 0;
      return;
    }
    v_.k.set_binary(b.w, b.nw);
    if (b.e >= 0) {
      v_.k.mul_pow2(static_cast<unsigned>(b.e));
      s_ = 0;
    } else {
      v_.k.mul_pow5(static_cast<unsigned>(-b.e));
      s_ = -b.e;
    }
  }

  // The C library counts the radix character and each separator as one
  // character of the width, however many bytes they have.
  bool finish(const printf_width::resolved &op, size_t body, printf_write::field &f) const {
    if (body > static_cast<size_t>(INT_MAX)) return false;
    f.body_len = body;
    f.left = (op.flags & DF_LEFT) != 0;
    size_t width = op.width;
    if (width != 0) {
      width += separators_ * (nm_->separator_len - 1);
      if (radix_) width += nm_->radix_len - 1;
    }
    f.widen(width, !f.left && (op.flags & DF_ZERO) != 0);
    return true;
  }

  // The fixed style with FD fraction digits; the value's last digit has
  // weight 10^t >= 10^-FD.
  __attribute__((noinline)) bool layout_fixed(const printf_width::resolved &op, size_t fd, bool alt,
                                              printf_write::field &f) {
    exponent_style_ = false;
    fd_ = fd;
    radix_ = fd > 0 || alt;
    x_ = v_.exponent();
    int_digits_ = x_ >= 0 ? static_cast<size_t>(x_) + 1 : 1;
    separators_ = (op.flags & DF_GROUPING) != 0 ? separator_count(int_digits_, *nm_) : 0;
    f.put_sign(negative_, op.flags);
    size_t body = int_digits_ + separators_ * nm_->separator_len;
    if (radix_) body += nm_->radix_len;
    if (fd > static_cast<size_t>(INT_MAX)) return false;
    return finish(op, body + fd, f);
  }

  __attribute__((noinline)) bool layout_exponent(const printf_width::resolved &op, size_t fd,
                                                 bool alt, printf_write::field &f) {
    exponent_style_ = true;
    separators_ = 0;
    fd_ = fd;
    radix_ = fd > 0 || alt;
    x_ = v_.exponent();
    const unsigned long ax =
        x_ < 0 ? static_cast<unsigned long>(-x_) : static_cast<unsigned long>(x_);
    exp_digits_ = ax < 10 ? 2 : decimal::decimal_digits(ax);
    f.put_sign(negative_, op.flags);
    if (fd > static_cast<size_t>(INT_MAX)) return false;
    return finish(op, 1 + (radix_ ? nm_->radix_len : 0) + fd + 2 + exp_digits_, f);
  }

  // The radix character's R bytes at Q: most are one byte, too few for a
  // library call.
  void put_radix(char *q, size_t r) const {
    if (r == 1)
      *q = nm_->radix[0];
    else if (r != 0)
      memcpy(q, nm_->radix, r);
  }

  // The digits of k and then zeros, LEN in all, at Q.
  __attribute__((noinline)) char *put_digits(char *q, size_t len) const {
    const size_t kd = v_.digits();
    if (len == 0) return q;
    q = v_.write(q);
    if (kd >= len) return q; // exactly LEN
    memset(q, '0', len - kd);
    return q + (len - kd);
  }

  void write_fixed(char *q) const {
    const size_t r = radix_ ? nm_->radix_len : 0;
    if (x_ < 0) {
      *q++ = '0';
      put_radix(q, r);
      q += r;
      const size_t lead = static_cast<size_t>(-x_ - 1) < fd_ ? static_cast<size_t>(-x_ - 1) : fd_;
      memset(q, '0', lead);
      if (fd_ > lead) put_digits(q + lead, fd_ - lead);
      return;
    }
    // The digits without separators first, then the fraction moved to its
    // place and the integer digits spread into their groups.
    const size_t g = separators_ * nm_->separator_len;
    put_digits(q, int_digits_ + fd_);
    if (g + r != 0) {
      memmove(q + int_digits_ + g + r, q + int_digits_, fd_);
      put_radix(q + int_digits_ + g, r);
    }
    if (g != 0) spread_groups(q + int_digits_ + g, q + int_digits_, int_digits_, *nm_);
  }

  void write_exponent(char *q) const {
    // The digits R bytes in, then the first moved before the radix
    // character that takes their place.
    const size_t r = radix_ ? nm_->radix_len : 0;
    put_digits(q + r, 1 + fd_);
    if (r > 0) {
      q[0] = q[r];
      put_radix(q + 1, r);
    }
    q += 1 + r + fd_;
    *q++ = upper_ ? 'E' : 'e';
    *q++ = x_ < 0 ? '-' : '+';
    unsigned long ax = x_ < 0 ? static_cast<unsigned long>(-x_) : static_cast<unsigned long>(x_);
    for (unsigned i = exp_digits_; i-- > 0;) {
      q[i] = static_cast<char>('0' + ax % 10);
      ax /= 10;
    }
  }

  float_decimal::decimal_value<Limbs> v_;
  const numeric *nm_ = nullptr;
  long s_ = 0;
  long x_ = 0;
  size_t fd_ = 0;
  size_t int_digits_ = 0;
  size_t separators_ = 0;
  unsigned exp_digits_ = 2;
  bool negative_ = false;
  bool upper_ = false;
  bool radix_ = false;
  bool exponent_style_ = false;
};

// The text of a finite value in "aA": the hexadecimal digits of the
// encoding (float-bits.h says where the first digit starts), rounded to the
// precision in the caller's mode; without a precision every digit to the
// last that is not zero.
class hex_text {
public:
  bool describe(const printf_width::resolved &op, char conversion, const float_bits::hex &h,
                rounding mode, const numeric &nm, printf_write::field &f) {
    nm_ = &nm;
    upper_ = conversion == 'A';
    h_ = h;
    const unsigned digits = h.used;
    size_t p = digits;
    if (op.has_precision) {
      p = op.precision;
      if (p < digits) {
        const unsigned kept = static_cast<unsigned>(p);
        const unsigned last = kept > 0 ? h_.digit(kept - 1) : h_.lead;
        const unsigned next = h_.digit(kept);
        const bool more = (next & 7) != 0 || kept + 1 < digits;
        if (float_decimal::rounds_up(next >= 8 ? 5 : 0, more, (last & 1) != 0, h.negative, mode))
          carry(kept);
      }
    }
    fd_ = p;
    radix_ = p > 0 || (op.flags & DF_ALT) != 0;
    f.put_sign(h.negative, op.flags);
    f.prefix[f.prefix_len++] = '0';
    f.prefix[f.prefix_len++] = upper_ ? 'X' : 'x';
    const unsigned ae = h_.e < 0 ? 0u - static_cast<unsigned>(h_.e) : static_cast<unsigned>(h_.e);
    exp_digits_ = decimal::decimal_digits(ae);
    if (fd_ > static_cast<size_t>(INT_MAX)) return false;
    const size_t r = radix_ ? nm.radix_len : 0;
    f.body_len = 1 + r + fd_ + 2 + exp_digits_;
    f.left = (op.flags & DF_LEFT) != 0;
    size_t width = op.width;
    if (width != 0 && radix_) width += nm.radix_len - 1;
    f.widen(width, !f.left && (op.flags & DF_ZERO) != 0);
    return true;
  }

  void write(char *q) const {
    // The 32 fraction digits of the encoding: 0s past the last digit that
    // is not zero, and past a precision below that only digits the text
    // leaves out.
    char digits[32];
    put_hex16(digits, h_.high, upper_);
    if (h_.low != 0)
      put_hex16(digits + 16, h_.low, upper_);
    else // a double's, and a short long double's
      memset(digits + 16, '0', 16);
    const size_t r = radix_ ? nm_->radix_len : 0;
    char *o = q;
    *o++ = (upper_ ? printf_write::kUpperHex : printf_write::kLowerHex)[h_.lead];
    if (r == 1)
      *o++ = nm_->radix[0];
    else
      for (size_t i = 0; i < r; ++i) *o++ = nm_->radix[i];
    // Eight digits a move while the body has room for them: what a move
    // puts past the fraction, the exponent then overwrites.
    const size_t n = fd_ < 32 ? fd_ : 32, room = fd_ + 2 + exp_digits_;
    size_t i = 0;
    for (; i < n && i + 8 <= room; i += 8) memcpy(o + i, digits + i, 8);
    if (i < n) { // the last few
      const size_t left = n - i;
      if (left & 4) memcpy(o + i, digits + i, 4), i += 4;
      if (left & 2) memcpy(o + i, digits + i, 2), i += 2;
      if (left & 1) o[i] = digits[i];
    }
    if (fd_ > 32) memset(o + 32, '0', fd_ - 32);
    o += fd_;
    *o++ = upper_ ? 'P' : 'p';
    *o++ = h_.e < 0 ? '-' : '+';
    const unsigned ae = h_.e < 0 ? 0u - static_cast<unsigned>(h_.e) : static_cast<unsigned>(h_.e);
    decimal::put_below_10e8(o + exp_digits_, ae);
  }

private:
  // The 16 hexadecimal digits of W at Q, the first from its top four bits:
  // each four bits spread to a byte and made a character, eight at a time.
  static void put_hex16(char *q, uint64_t w, bool upper) {
    for (int half = 0; half < 2; ++half) {
      uint64_t v = half == 0 ? w >> 32 : w & 0xFFFFFFFFu;
      v = (v | v << 16) & 0x0000FFFF0000FFFFu;
      v = (v | v << 8) & 0x00FF00FF00FF00FFu;
      v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Fu; // the last digit in the low byte
      const uint64_t letters = ((v + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
      v += 0x3030303030303030u + letters * (upper ? 'A' - '9' - 1 : 'a' - '9' - 1);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      v = __builtin_bswap64(v); // the first digit at the lowest address
#endif
      memcpy(q + 8 * half, &v, 8);
    }
  }

  // Adds one unit in the place of the digit before fraction digit P. A
  // first digit of 15 that overflows becomes 1, four bits further up.
  // The digits from P on are dropped with it.
  void carry(unsigned p) {
    bool out; // a carry out of the fraction into LEAD
    if (p == 0) {
      out = true;
      h_.high = h_.low = 0;
    } else if (p <= 16) {
      const unsigned shift = 64 - 4 * p; // 0 to 60
      const uint64_t unit = uint64_t{1} << shift;
      const uint64_t kept = shift == 0 ? h_.high : h_.high & ~(unit - 1);
      h_.high = kept + unit;
      out = h_.high < kept;
      h_.low = 0;
    } else {
      const unsigned shift = 128 - 4 * p; // 16 to 60
      const uint64_t unit = uint64_t{1} << shift;
      const uint64_t kept = h_.low & ~(unit - 1);
      h_.low = kept + unit;
      out = h_.low < kept && ++h_.high == 0;
    }
    if (!out) return;
    if (++h_.lead == 16) {
      h_.lead = 1;
      h_.e += 4;
    }
  }

  float_bits::hex h_;
  const numeric *nm_ = nullptr;
  size_t fd_ = 0;
  unsigned exp_digits_ = 1;
  bool upper_ = false;
  bool radix_ = false;
};

// Limbs for the largest exact expansion: a double's has 767 significant
// digits at most, a long double's 11563 (binary128; x87 11514), an IBM
// pair's (106 bits, as the C library reads it) 820; and a limb for a carry.
inline constexpr size_t kDoubleLimbs = 88;
#if PORTKIT_LONG_DOUBLE_FORMAT == 1 || PORTKIT_LONG_DOUBLE_FORMAT == 2
inline constexpr size_t kLongDoubleLimbs = 1287;
#elif PORTKIT_LONG_DOUBLE_FORMAT == 3
inline constexpr size_t kLongDoubleLimbs = 96; // 106 bits times 5^1127

#else
inline constexpr size_t kLongDoubleLimbs = kDoubleLimbs;
#endif

} // namespace portkit::printf_float

#endif
