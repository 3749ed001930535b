#include "printf-special.h"

#include <errno.h>
#include <langinfo.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "isnanl.h"
#include "internal/printf-width.h"
#include "internal/saturating.h"
#include "internal/x87.h"

namespace {

char decimal_point_char() {
  const char *radix = nl_langinfo(RADIXCHAR);
  return radix[0] != '\0' ? radix[0] : '.';
}

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// A text under construction in a buffer known to be large enough.
struct text {
  char *start;
  size_t len = 0;
  void put(char c) { start[len++] = c; }
  void put(const char *s) {
    while (*s != '\0') put(*s++);
  }
  void zeros(size_t n) {
    memset(start + len, '0', n);
    len += n;
  }
};

// Radix character and N zeros.
void fraction(text &t, size_t n) {
  t.put(decimal_point_char());
  t.zeros(n);
}

// The digits of a zero for CONVERSION; returns the pad point (where zero
// padding goes): after the sign, or after "0x" for 'a'.
size_t zero_text(text &t, char conversion, size_t precision, int flags) {
  size_t pad_point = t.len;
  const bool alt = (flags & DF_ALT) != 0;
  switch (conversion) {
  case 'f':
  case 'F':
    t.put('0');
    if (precision > 0 || alt) fraction(t, precision);
    break;
  case 'e':
  case 'E':
    t.put('0');
    if (precision > 0 || alt) fraction(t, precision);
    t.put(conversion);
    t.put("+00");
    break;
  case 'g':
  case 'G':
    t.put('0');
    if (alt) fraction(t, precision > 0 ? precision - 1 : 0);
    break;
  case 'a':
  case 'A':
    t.put('0');
    t.put(conversion == 'a' ? 'x' : 'X');
    pad_point = t.len;
    t.put('0');
    if (precision > 0 || alt) fraction(t, precision);
    t.put(conversion == 'a' ? 'p' : 'P');
    t.put("+0");
    break;
  default: abort();
  }
  return pad_point;
}

} // namespace

int printf_special_wanted(const printf_directive *dp, const printf_arg_table *args) {
  if (!portkit::printf_width::is_floating(dp->conversion_char)) return 0;
  const printf_arg_slot &slot = args->slots[dp->value_slot];
  if (slot.kind != SLOT_LONG_DOUBLE) return 0;
  const long double x = slot.a.a_longdouble;
  // Only zeros and infinities equal their own double; the NaN test comes
  // first so that no invalid encoding reaches the arithmetic.
  return rpl_isnanl(x) || x + x == x ? 1 : 0;
}

char *printf_special_format(const printf_directive *dp, const printf_arg_table *args, char *buf,
                            size_t *len) {
  const char conversion = dp->conversion_char;
  const portkit::printf_width::resolved r = portkit::printf_width::resolve(*dp, args->slots);
  const int flags = r.flags;
  const size_t width = r.width;
  // Without a precision (a negative '*' one included), the C defaults.
  size_t precision = (conversion == 'a' || conversion == 'A') ? 0 : 6;
  if (r.has_precision) precision = r.precision;

  size_t size = portkit::add_sat(precision, size_t{12});
  if (size < width) size = width;
  if (size == SIZE_MAX) { // saturated, or a NUL more would not fit
    errno = ENOMEM;
    return nullptr;
  }
  ++size; // the NUL
  char *block = buf;
  if (size > PRINTF_SPECIAL_BUFSIZE) {
    block = static_cast<char *>(malloc(size));
    if (block == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  }

  text t{block};
  bool has_pad_point = false;
  size_t pad_point = 0;
  long double x = args->slots[dp->value_slot].a.a_longdouble;
  if (rpl_isnanl(x)) {
    t.put(is_upper(conversion) ? "NAN" : "nan");
  } else {
#if PORTKIT_LONG_DOUBLE_X87
    // The caller may have left the FPU at a shorter precision; the tests
    // below must see the value as stored.
    portkit::x87::extended_precision scope;
#endif
    // A bit test, as rpl_isnanl's: no floating-point operation.
    if (signbit(x)) {
      t.put('-');
      x = -x;
    } else if (flags & DF_PLUS) {
      t.put('+');
    } else if (flags & DF_SPACE) {
      t.put(' ');
    }
    if (x > 0 && x + x == x) {
      t.put(is_upper(conversion) ? "INF" : "inf");
    } else {
      if (x != 0) abort(); // printf_special_wanted admits nothing else
      has_pad_point = true;
      pad_point = zero_text(t, conversion, precision, flags);
    }
  }

  if (t.len < width) {
    const size_t pad = width - t.len;
    if (flags & DF_LEFT) {
      memset(block + t.len, ' ', pad);
    } else if ((flags & DF_ZERO) && has_pad_point) {
      memmove(block + pad_point + pad, block + pad_point, t.len - pad_point);
      memset(block + pad_point, '0', pad);
    } else {
      memmove(block + pad, block, t.len);
      memset(block, ' ', pad);
    }
    t.len = width;
  }
  if (t.len >= size) abort();
  block[t.len] = '\0';
  *len = t.len;
  return block;
}
