// Internal: the directives the formatting engine converts itself.
//
// Integers, narrow characters and strings, pointers and doubles whose text
// depends on nothing but the directive and the value are produced here,
// byte for byte as glibc's snprintf produces them, without rebuilding the
// directive. Which directives come here is printf-route.h's decision.
#ifndef PORTKIT_INTERNAL_PRINTF_NATIVE_H
#define PORTKIT_INTERNAL_PRINTF_NATIVE_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <cmath>

#include <portkit/printf-parse.h>
#include "printf-width.h"
#include "printf-write.h"

namespace portkit::printf_native {

// Flags, width and precision with the '*' arguments applied.
using options = printf_width::resolved;

// Fills OP from DP; false when the directive must fail with EOVERFLOW: a
// written width or precision of more than INT_MAX, which glibc refuses so.
inline bool read_options(const printf_directive &dp, const printf_arg_slot *slots, options &op) {
  op = printf_width::resolve(dp, slots);
  return !op.written_above_int_max;
}

using printf_write::field;

// Digits of an integer are written at the end of a buffer of this size.
inline constexpr size_t kIntegerBuffer = 24;

// Digits of MAG in CONVERSION's base: their count, and the writer.
inline unsigned digit_count(char conversion, uint64_t mag) {
  switch (conversion) {
  case 'o': return printf_write::octal_digits(mag);
  case 'x':
  case 'X': return printf_write::hex_digits(mag);
  default: return printf_write::decimal_digits(mag);
  }
}
inline void put_digits(char conversion, uint64_t mag, char *end) {
  switch (conversion) {
  case 'o': printf_write::put_octal(end, mag); break;
  case 'x': printf_write::put_hex(end, mag, printf_write::kLowerHex); break;
  case 'X': printf_write::put_hex(end, mag, printf_write::kUpperHex); break;
  default: printf_write::put_decimal(end, mag); break;
  }
}

// Unsigned digits of MAG in CONVERSION's base, with the precision, '#' and
// '0' rules of glibc; the caller has put any sign in the prefix.
inline void unsigned_field(const options &op, char conversion, uint64_t mag, char *buf_end,
                           field &f) {
  unsigned n = digit_count(conversion, mag);
  put_digits(conversion, mag, buf_end);
  if (op.has_precision && op.precision == 0 && mag == 0) n = 0; // "%.0d" of 0 is empty
  f.body = buf_end - n;
  f.body_len = n;
  if (op.has_precision && op.precision > n) f.zeros = op.precision - n;
  const bool alt = (op.flags & DF_ALT) != 0;
  // '#' makes an octal number start with 0, and gives a non-zero hex one "0x".
  if (alt && conversion == 'o' && f.zeros == 0 && (n == 0 || f.body[0] != '0')) f.zeros = 1;
  if (alt && (conversion == 'x' || conversion == 'X') && mag != 0) {
    f.prefix[f.prefix_len++] = '0';
    f.prefix[f.prefix_len++] = conversion;
  }
  f.left = (op.flags & DF_LEFT) != 0;
  // A precision turns the '0' flag off for integers.
  f.widen(op.width, !f.left && !op.has_precision && (op.flags & DF_ZERO) != 0);
}

inline void sign(const options &op, bool negative, field &f) {
  if (negative)
    f.prefix[f.prefix_len++] = '-';
  else if (op.flags & DF_PLUS)
    f.prefix[f.prefix_len++] = '+';
  else if (op.flags & DF_SPACE)
    f.prefix[f.prefix_len++] = ' ';
}

// The value of an integer slot as a magnitude; true when it is negative.
// Only 'd' and 'i' have signed kinds, and only they show a sign.
inline bool integer_value(const printf_arg_slot &s, uint64_t &mag) {
  int64_t v;
  switch (s.kind) {
  case SLOT_SIGNED_CHAR: v = s.a.a_schar; break;
  case SLOT_SHORT: v = s.a.a_short; break;
  case SLOT_INT: v = s.a.a_int; break;
  case SLOT_LONG: v = s.a.a_long; break;
  case SLOT_LONG_LONG: v = s.a.a_longlong; break;
  case SLOT_UNSIGNED_CHAR: mag = s.a.a_uchar; return false;
  case SLOT_UNSIGNED_SHORT: mag = s.a.a_ushort; return false;
  case SLOT_UNSIGNED_INT: mag = s.a.a_uint; return false;
  case SLOT_UNSIGNED_LONG: mag = s.a.a_ulong; return false;
  case SLOT_UNSIGNED_LONG_LONG: mag = s.a.a_ulonglong; return false;
  default: abort(); // the parser gives integer conversions integer kinds
  }
  mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return v < 0;
}

inline void integer_field(const options &op, char conversion, const printf_arg_slot &s,
                          char *buf_end, field &f) {
  uint64_t mag;
  const bool negative = integer_value(s, mag);
  if (conversion == 'd' || conversion == 'i') sign(op, negative, f); // '+' and ' ' too
  unsigned_field(op, conversion, mag, buf_end, f);
}

// glibc: a null pointer is "(nil)", padded with blanks whatever the flags;
// any other is "%#lx" with the sign flags still applied.
inline void pointer_field(const options &op, const void *p, char *buf_end, field &f) {
  if (p == nullptr) {
    f.body = "(nil)";
    f.body_len = 5;
    f.left = (op.flags & DF_LEFT) != 0;
    f.widen(op.width, false);
    return;
  }
  sign(op, false, f);
  options hex = op;
  hex.flags |= DF_ALT;
  unsigned_field(hex, 'x', reinterpret_cast<uintptr_t>(p), buf_end, f);
}

inline void text_field(const options &op, const char *text, size_t len, field &f) {
  f.body = text;
  f.body_len = len;
  f.left = (op.flags & DF_LEFT) != 0;
  f.widen(op.width, false); // glibc pads text with blanks, '0' or not
}

inline void string_field(const options &op, const char *s, field &f) {
  // The precision bounds the bytes read: the string need not end in a NUL.
  text_field(op, s, op.has_precision ? strnlen(s, op.precision) : strlen(s), f);
}

// A bound of the body of a finite double with OP, for the buffer it is
// written into: the 309 integer digits of DBL_MAX, the radix character, the
// precision, an exponent. Without '#', 'g' drops trailing zeros, and no
// double has more than 767 significant digits.
inline size_t floating_body_bound(const options &op, char conversion) {
  const size_t p = op.has_precision ? op.precision : 6;
  if ((conversion | 0x20) == 'g' && (op.flags & DF_ALT) == 0 && p > 1100) return 1430;
  return 330 + p;
}

// 'f' and 'e' texts hold every digit of the precision and two bytes more,
// '#' 'g' texts that many significant digits and the radix character: past
// the INT_MAX limit the field cannot be produced, which is known before
// any digit is made.
inline bool floating_overflows(const options &op, char conversion) {
  if (!op.has_precision) return false;
  const size_t limit = static_cast<size_t>(INT_MAX) - 2; // longest field
  if ((conversion | 0x20) != 'g') return op.precision + 2 > limit;
  return (op.flags & DF_ALT) != 0 && op.precision + 1 > limit;
}

// 1e0 to 1e22, the powers of ten a double holds exactly.
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Digits of |X| (finite) for 'f', 'e' or 'g' into BUF, which has
// floating_body_bound bytes; returns the length. std::to_chars with a
// precision is exact (correctly rounded, to nearest), as glibc is.
inline size_t finite_digits(const options &op, char lower, double a, char *buf, size_t size) {
  const bool alt = (op.flags & DF_ALT) != 0;
  const int precision = op.has_precision ? static_cast<int>(op.precision) : 6;
  char *const end = buf + size;
  char *q;
  switch (lower) {
  case 'f':
    q = std::to_chars(buf, end, a, std::chars_format::fixed, precision).ptr;
    if (precision == 0 && alt) *q++ = '.';
    return static_cast<size_t>(q - buf);
  case 'e':
    q = std::to_chars(buf, end, a, std::chars_format::scientific, precision).ptr;
    if (precision == 0 && alt) { // "1e+00" becomes "1.e+00"
      memmove(buf + 2, buf + 1, static_cast<size_t>(q - buf - 1));
      buf[1] = '.';
      ++q;
    }
    return static_cast<size_t>(q - buf);
  default: break;
  }
  // 'g': P significant digits; without '#' trailing zeros go, and so does a
  // radix character left alone, which std::to_chars's general form does.
  const int p = precision == 0 ? 1 : precision;
  if (!alt)
    return static_cast<size_t>(std::to_chars(buf, end, a, std::chars_format::general, p).ptr - buf);
  q = std::to_chars(buf, end, a, std::chars_format::scientific, p - 1).ptr;
  // The exponent after rounding to P digits picks the style.
  const char *e = static_cast<const char *>(memchr(buf, 'e', static_cast<size_t>(q - buf)));
  int x = 0;
  for (const char *d = e + 2; d < q; ++d) x = x * 10 + (*d - '0');
  if (e[1] == '-') x = -x;
  if (x >= -4 && x < p) {
    q = std::to_chars(buf, end, a, std::chars_format::fixed, p - 1 - x).ptr;
  } else if (x == p && p <= 22 && a < kPowersOfTen[p]) {
    // glibc picks the style from the exponent before rounding: a value just
    // below 10^P takes the fixed style with no fraction digit, rounds up to
    // 10^P and is then written in the exponent style with no fraction
    // digit either ("%#.3g" of 999.996 is "1.e+03", not "1.00e+03").
    q = std::to_chars(buf, end, a, std::chars_format::scientific, 0).ptr;
  }
  size_t len = static_cast<size_t>(q - buf);
  if (memchr(buf, '.', len) == nullptr) { // '#' keeps the radix character
    char *at = static_cast<char *>(memchr(buf, 'e', len));
    if (at == nullptr) at = buf + len;
    memmove(at + 1, at, static_cast<size_t>(buf + len - at));
    *at = '.';
    ++len;
  }
  return len;
}

// BUF has floating_body_bound(op, conversion) bytes.
inline void floating_field(const options &op, char conversion, double x, char *buf, size_t size,
                           field &f) {
  const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
  sign(op, std::signbit(x), f); // glibc signs NaNs too: "-nan"
  f.left = (op.flags & DF_LEFT) != 0;
  if (!std::isfinite(x)) {
    f.body = std::isnan(x) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    f.body_len = 3;
    f.widen(op.width, false); // never zero-padded
    return;
  }
  const char lower = static_cast<char>(conversion | 0x20);
  size_t len = finite_digits(op, lower, std::fabs(x), buf, size);
  if (upper && lower != 'f')
    if (char *e = static_cast<char *>(memchr(buf, 'e', len))) *e = 'E';
  f.body = buf;
  f.body_len = len;
  f.widen(op.width, !f.left && (op.flags & DF_ZERO) != 0);
}

} // namespace portkit::printf_native

#endif
