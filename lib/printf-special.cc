#include "printf-special.h"

#include <errno.h>
#include <langinfo.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "isnanl.h"
#include "internal/printf/printf-special-field.h"
#include "internal/printf/printf-route.h"
#include "internal/printf/printf-width.h"
#include "internal/interface/saturating.h"

namespace {

using portkit::add_sat;
using portkit::printf_special::text;

char decimal_point_char() {
  const char *radix = nl_langinfo(RADIXCHAR);
  return radix[0] != '\0' ? radix[0] : '.';
}

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The radix character and the precision's zeros, when the conversion shows
// a fraction: saturating, as the precision may be.
size_t fraction_length(bool shown, size_t zeros) { return shown ? add_sat<size_t>(zeros, 1) : 0; }

// The body of a zero: the digits from the pad point on (after the sign, or
// after "0x" for 'a', which is in the prefix).
size_t zero_body_length(const text &t) {
  const bool shown = t.precision > 0 || t.alt;
  switch (t.conversion | 0x20) {
  case 'f': return add_sat<size_t>(1, fraction_length(shown, t.precision));
  case 'e': return add_sat<size_t>(5, fraction_length(shown, t.precision)); // "0" "e+00"
  case 'g':
    return add_sat<size_t>(1, fraction_length(t.alt, t.precision > 0 ? t.precision - 1 : 0));
  default: return add_sat<size_t>(4, fraction_length(shown, t.precision)); // "0" "p+0"
  }
}

} // namespace

namespace portkit::printf_special {

void describe(const printf_directive &dp, const printf_arg_slot *slots, text &t) {
  const char conversion = dp.conversion_char;
  const printf_width::resolved r = printf_width::resolve(dp, slots);
  t.conversion = conversion;
  t.alt = (r.flags & DF_ALT) != 0;
  t.written_above_int_max = r.written_above_int_max;
  // Without a precision (a negative '*' one included), the C defaults.
  t.precision = r.has_precision ? r.precision : (conversion | 0x20) == 'a' ? 0 : 6;
  t.radix = decimal_point_char();
  printf_write::field &f = t.f;
  f = printf_write::field{};
  f.left = (r.flags & DF_LEFT) != 0;
  // The fields are read from the encoding: no arithmetic touches the value.
  const long double x = slots[dp.value_slot].a.a_longdouble;
  if (rpl_isnanl(x)) {
    t.what = text::value::nan; // no sign, whatever the sign bit and the flags
    f.body_len = 3;
    f.widen(r.width, false);
    return;
  }
  if (std::signbit(x))
    f.prefix[f.prefix_len++] = '-';
  else if (r.flags & DF_PLUS)
    f.prefix[f.prefix_len++] = '+';
  else if (r.flags & DF_SPACE)
    f.prefix[f.prefix_len++] = ' ';
  if (std::isinf(x)) {
    t.what = text::value::infinity;
    f.body_len = 3;
    f.widen(r.width, false); // never zero-padded
    return;
  }
  if (x != 0) abort(); // the route admits nothing else
  t.what = text::value::zero;
  if ((conversion | 0x20) == 'a') { // zeros go after "0x"
    f.prefix[f.prefix_len++] = '0';
    f.prefix[f.prefix_len++] = conversion == 'a' ? 'x' : 'X';
  }
  f.body_len = zero_body_length(t);
  f.widen(r.width, !f.left && (r.flags & DF_ZERO) != 0);
}

void write_body(const text &t, char *buf) {
  const bool upper = is_upper(t.conversion);
  char *q = buf;
  const auto put = [&q](const char *s) {
    while (*s != '\0') *q++ = *s++;
  };
  const auto fraction = [&](bool shown, size_t zeros) {
    if (!shown) return;
    *q++ = t.radix;
    memset(q, '0', zeros);
    q += zeros;
  };
  switch (t.what) {
  case text::value::nan: put(upper ? "NAN" : "nan"); return;
  case text::value::infinity: put(upper ? "INF" : "inf"); return;
  case text::value::zero: break;
  }
  const bool shown = t.precision > 0 || t.alt;
  *q++ = '0';
  switch (t.conversion | 0x20) {
  case 'f': fraction(shown, t.precision); break;
  case 'e':
    fraction(shown, t.precision);
    *q++ = t.conversion;
    put("+00");
    break;
  case 'g': fraction(t.alt, t.precision > 0 ? t.precision - 1 : 0); break;
  case 'a':
    fraction(shown, t.precision);
    *q++ = upper ? 'P' : 'p';
    put("+0");
    break;
  default: abort();
  }
}

} // namespace portkit::printf_special

int printf_special_wanted(const printf_directive *dp, const printf_arg_table *args) {
  if (!portkit::printf_width::is_floating(dp->conversion_char)) return 0;
  const printf_arg_slot &slot = args->slots[dp->value_slot];
  if (slot.kind != SLOT_LONG_DOUBLE) return 0;
  return portkit::printf_route::special_value(slot.a.a_longdouble) ? 1 : 0;
}

char *printf_special_format(const printf_directive *dp, const printf_arg_table *args, char *buf,
                            size_t *len) {
  text t;
  portkit::printf_special::describe(*dp, args->slots, t);
  // The block's size: the precision and 12 bytes, or the width when that is
  // more, and the NUL.
  size_t size = add_sat<size_t>(t.precision, 12);
  const size_t width = portkit::printf_width::resolve(*dp, args->slots).width;
  if (size < width) size = width;
  if (size == SIZE_MAX) { // saturated, or a NUL more would not fit
    errno = ENOMEM;
    return nullptr;
  }
  ++size;
  char *block = buf;
  if (size > PRINTF_SPECIAL_BUFSIZE) {
    block = static_cast<char *>(malloc(size));
    if (block == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  const size_t n = t.f.length();
  if (n >= size) abort();
  char *body = t.f.write_head(block);
  portkit::printf_special::write_body(t, body);
  t.f.write_tail(body + t.f.body_len);
  block[n] = '\0';
  *len = n;
  return block;
}
