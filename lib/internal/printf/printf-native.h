// Internal: the directives the formatting engine converts itself.
//
// Integers, narrow characters and strings, pointers, and the infinities
// and NaNs of doubles are produced here (finite values in printf-float.h),
// byte for byte as glibc's snprintf produces them. Which directives come
// here is printf-route.h's decision.
#ifndef PORTKIT_INTERNAL_PRINTF_NATIVE_H
#define PORTKIT_INTERNAL_PRINTF_NATIVE_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <portkit/printf-parse.h>
#include "printf-conversion.h"
#include "printf-width.h"
#include "printf-write.h"

// A function on the engine's rarer paths (grouped integers, digits with a
// precision or '#'), compiled at -O2 where the library is optimised
// further: at -O3 it is up to twice the size, for no gain the benchmarks show,
// and the engine's size is a goal of its own. GCC only; elsewhere, and in
// unoptimised builds, such a function is compiled as the rest.
#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__) && !defined(__OPTIMIZE_SIZE__)
#define PORTKIT_PRINTF_COMPACT __attribute__((optimize("O2")))
#else
#define PORTKIT_PRINTF_COMPACT
#endif

namespace portkit::printf_native {

// Flags, width and precision with the '*' arguments applied.
using options = printf_width::resolved;

// Fills OP from DP; false when the directive must fail with EOVERFLOW: a
// written width or precision of more than INT_MAX, which glibc refuses so.
inline bool read_options(const printf_directive &dp, const printf_arg_slot *slots, options &op) {
  op = printf_width::resolve(dp, slots);
  if (!printf_conversion::of(dp.conversion_char).precision) { // "%.3c" is "%c"
    op.has_precision = false;
    op.precision = 0;
  }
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
PORTKIT_PRINTF_COMPACT inline void unsigned_field(const options &op, char conversion, uint64_t mag,
                                                  char *buf_end, field &f) {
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
  if (conversion == 'd' || conversion == 'i') f.put_sign(negative, op.flags); // '+' and ' ' too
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
  f.put_sign(false, op.flags);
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

// 'f' and 'e' texts hold every digit of the precision and two bytes more,
// '#' 'g' texts that many significant digits and the radix character: past
// the INT_MAX limit the field cannot be produced, which is known before
// any digit is made.
inline bool floating_overflows(const options &op, char conversion) {
  if (!op.has_precision) return false;
  const size_t limit = static_cast<size_t>(INT_MAX) - 2; // longest field
  using printf_conversion::floor;
  switch (printf_conversion::of(conversion).length_floor) {
  case floor::digits_and_two: return op.precision + 2 > limit;
  case floor::alt_digits_and_one: return (op.flags & DF_ALT) != 0 && op.precision + 1 > limit;
  default: return false;
  }
}

// An infinity or a NaN: glibc signs NaNs too ("-nan") and never pads them
// with zeros.
inline void nonfinite_field(const options &op, char conversion, bool negative, bool nan, field &f) {
  const bool upper = conversion >= 'A' && conversion <= 'Z';
  f.put_sign(negative, op.flags);
  f.left = (op.flags & DF_LEFT) != 0;
  f.body = nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
  f.body_len = 3;
  f.widen(op.width, false);
}

} // namespace portkit::printf_native

#endif
