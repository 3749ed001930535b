// Internal: which converter produces a directive.
//
// The one place that decides, for the engine's full pass and its one pass
// alike, which converter takes a directive, or whether it takes the long
// double special text. Nothing is handed to the C library.
// Floating-point values are converted here in every rounding mode and
// locale: the converter reads both (floating_env) and works on the bits.
#ifndef PORTKIT_INTERNAL_PRINTF_ROUTE_H
#define PORTKIT_INTERNAL_PRINTF_ROUTE_H

#include <langinfo.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <portkit/printf-parse.h>
#include "float-bits.h"
#include "printf-conversion.h"
#include "printf-float.h"
#include "printf-outdigits.h"
#include "printf-width.h"
#include "rounding-mode.h"

namespace portkit::printf_route {

enum class route : unsigned char {
  integer,        // "diouxX"
  character,      // narrow "%c"
  string,         // narrow "%s"
  wide_character, // "%lc", "%C"
  wide_string,    // "%ls", "%S"
  pointer,        // "%p"
  floating,       // a double in "fFeEgGaA"
  special,        // a long double NaN, infinity or zero: this library's text
  // A long double in a floating-point conversion before its value is
  // known: special or long_floating (see of()).
  long_double,
  long_floating, // a finite long double, not zero
};

// What floating-point texts depend on besides the directive and the value,
// read at most once per call: another thread may change the locale between
// calls, the caller the rounding mode.
class floating_env {
public:
  // Nothing is read, nor set up, before a conversion asks.
  floating_env() {}

  float_decimal::rounding mode() {
    if (!(have_ & kMode)) {
      mode_ = current_rounding();
      have_ |= kMode;
    }
    return mode_;
  }
  // The radix character, and the separator and grouping when GROUPING.
  const printf_float::numeric &numeric(bool grouping) {
    if (!(have_ & kRadix)) read_radix();
    if (grouping) return separators();
    return numeric_;
  }
  // The separator and grouping alone, which grouped integers need: their
  // radix is not read.
  const printf_float::numeric &separators() {
    if (!(have_ & kGrouping)) read_grouping();
    return numeric_;
  }
  // The output digits and punctuation of the 'I' flag.
  const printf_outdigits::translation &outdigits() {
    if (!(have_ & kOutdigits)) {
      outdigits_.read();
      have_ |= kOutdigits;
    }
    return outdigits_;
  }
  // Whether the 'I' flag of FLAGS changes the text of CONVERSION here.
  bool localized(int flags, char conversion) {
    return (flags & DF_LOCALE_DIGITS) != 0 && printf_conversion::of(conversion).locale_digits() &&
           !outdigits().identity();
  }

private:
  // What has been read, one bit each.
  enum : unsigned char { kMode = 1, kRadix = 2, kGrouping = 4, kOutdigits = 8 };
  // The first reader gives numeric_ its life (a trivial assignment to the
  // union's member begins it), with the other's fields at their defaults.
  void read_radix() {
    const char *r = nl_langinfo(RADIXCHAR); // one byte in almost every locale
    size_t n = r[0] == '\0' ? 0 : r[1] == '\0' ? 1 : strlen(r);
    if (n == 0) { // as the special text reads it: "." for none
      r = ".";
      ++n;
    }
    if (have_ & kGrouping) {
      numeric_.radix = r;
      numeric_.radix_len = n;
    } else {
      numeric_ = printf_float::numeric{r, n};
    }
    have_ |= kRadix;
  }
  __attribute__((noinline)) void read_grouping() {
    printf_float::numeric nm;
    if (have_ & kRadix) nm = numeric_;
    nm.separator = nl_langinfo(THOUSEP);
    // Mostly a byte or none: no library call for those.
    const char *sep = nm.separator;
    nm.separator_len = sep[0] == '\0' ? 0 : sep[1] == '\0' ? 1 : strlen(sep);
    nm.grouping = nl_langinfo(GROUPING);
    numeric_ = nm;
    have_ |= kGrouping;
  }

  // Most calls convert no floating-point value: nothing here is set up
  // (the members without a bit in have_ are written before they are read).
  union {
    printf_float::numeric numeric_;
  };
  printf_outdigits::translation outdigits_;
  float_decimal::rounding mode_;
  unsigned char have_ = 0;
};

// The route of a directive with the conversion CONVERSION, whose value has
// KIND, before its value is looked at (no flag changes it): route::floating
// stands for any double in "fFeEgGaA".
constexpr route by_conversion(char conversion, int kind) {
  using printf_conversion::family;
  switch (printf_conversion::of(conversion).how) {
  case family::integer: return route::integer; // grouped and with the 'I' flag too
  case family::character: return kind == SLOT_CHAR ? route::character : route::wide_character;
  case family::string: return kind == SLOT_STRING ? route::string : route::wide_string;
  case family::pointer: return route::pointer; // the grouping flag changes no text of these
  case family::floating:
    // A long double before its value is known; the special text has no use
    // for the flags.
    return kind == SLOT_LONG_DOUBLE ? route::long_double : route::floating;
  default: abort(); // '%', 'n' and malformed directives are never routed
  }
}

// The route of DP, whose value has KIND, before its value is looked at;
// '%' and 'n' are no business of the converters and never asked.
inline route choose(const printf_directive &dp, int kind, floating_env &) {
  return by_conversion(dp.conversion_char, kind);
}

// A long double that this library formats itself: a NaN, an infinity or a
// zero, told from the encoding alone. (No arithmetic: in a directed
// rounding mode LDBL_MAX + LDBL_MAX is LDBL_MAX again.)
inline bool special_value(long double x) {
  return float_bits::class_of(x) != float_bits::kind::finite;
}

// The route of DP with its value S at hand.
inline route of(const printf_directive &dp, const printf_arg_slot &s, floating_env &env) {
  const route r = choose(dp, s.kind, env);
  if (r != route::long_double) return r;
  if (special_value(s.a.a_longdouble)) {
    // The special text has ASCII digits: a zero in the locale's own
    // digits is the converter's.
    const bool zero = float_bits::class_of(s.a.a_longdouble) == float_bits::kind::zero;
    return zero && env.localized(dp.flag_bits, dp.conversion_char) ? route::long_floating
                                                                   : route::special;
  }
  return route::long_floating;
}

} // namespace portkit::printf_route

#endif
