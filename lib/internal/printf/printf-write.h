// Internal: the writer under the formatting engine's own conversions.
//
// A converted directive is a field: optional left padding, a prefix (sign,
// "0x"), leading zeros, the body (digits or text) and optional right
// padding. Converters describe the field; the engine measures it, makes room
// and writes it in one go straight into the output buffer.
#ifndef PORTKIT_INTERNAL_PRINTF_WRITE_H
#define PORTKIT_INTERNAL_PRINTF_WRITE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <portkit/printf-parse.h>
#include "decimal-digits.h"
#include "fill-bytes.h"

namespace portkit::printf_write {

using bytes::fill_bytes;
using decimal::decimal_digits;
using decimal::kDigitPairs;
using decimal::put_decimal;

inline constexpr char kLowerHex[] = "0123456789abcdef";
inline constexpr char kUpperHex[] = "0123456789ABCDEF";

inline unsigned hex_digits(uint64_t v) {
  return v == 0 ? 1 : (67 - static_cast<unsigned>(__builtin_clzll(v))) / 4;
}
inline unsigned octal_digits(uint64_t v) {
  return v == 0 ? 1 : (66 - static_cast<unsigned>(__builtin_clzll(v))) / 3;
}

inline void put_hex(char *end, uint64_t v, const char *digits) {
  do {
    *--end = digits[v & 15];
    v >>= 4;
  } while (v != 0);
}
inline void put_octal(char *end, uint64_t v) {
  do {
    *--end = static_cast<char>('0' + (v & 7));
    v >>= 3;
  } while (v != 0);
}

// Copies N bytes; short runs (most literal pieces and fields) without a
// call to memcpy, by two overlapping fixed-size moves.
inline void copy_bytes(char *q, const char *p, size_t n) {
  if (n >= 8) {
    if (n > 16) {
      memcpy(q, p, n);
      return;
    }
    memcpy(q, p, 8);
    memcpy(q + n - 8, p + n - 8, 8);
  } else if (n >= 4) {
    memcpy(q, p, 4);
    memcpy(q + n - 4, p + n - 4, 4);
  } else if (n != 0) {
    q[0] = p[0];
    q[n / 2] = p[n / 2];
    q[n - 1] = p[n - 1];
  }
}

struct field {
  char prefix[3]; // sign, "0x"
  unsigned prefix_len = 0;
  size_t zeros = 0;
  const char *body = nullptr;
  size_t body_len = 0;
  size_t pad = 0; // blanks
  bool left = false;

  // Widens the field to WIDTH: with blanks, or with zeros after the prefix.
  // Each part is at most INT_MAX, so no sum here overflows.
  void widen(size_t width, bool zero_fill) {
    const size_t used = prefix_len + zeros + body_len;
    if (width <= used) return;
    if (zero_fill)
      zeros += width - used;
    else
      pad = width - used;
  }
  size_t length() const { return pad + prefix_len + zeros + body_len; }

  // The sign a signed conversion shows: '-' for a NEGATIVE value, else
  // '+' or ' ' as FLAGS ask.
  void put_sign(bool negative, int flags) {
    if (negative)
      prefix[prefix_len++] = '-';
    else if (flags & DF_PLUS)
      prefix[prefix_len++] = '+';
    else if (flags & DF_SPACE)
      prefix[prefix_len++] = ' ';
  }

  // Bytes before the body: left padding, prefix, zeros.
  size_t head_length() const { return (left ? 0 : pad) + prefix_len + zeros; }

  // Writes the bytes before the body at Q; returns where the body goes.
  char *write_head(char *q) const {
    if (!left && pad != 0) {
      memset(q, ' ', pad);
      q += pad;
    }
    for (unsigned i = 0; i < prefix_len; ++i) *q++ = prefix[i];
    if (zeros != 0) {
      memset(q, '0', zeros);
      q += zeros;
    }
    return q;
  }
  // Writes the padding after a body that ends at Q.
  void write_tail(char *q) const {
    if (left && pad != 0) memset(q, ' ', pad);
  }

  // Writes length() bytes at Q.
  void write(char *q) const {
    q = write_head(q);
    copy_bytes(q, body, body_len);
    write_tail(q + body_len);
  }
};

} // namespace portkit::printf_write

#endif
