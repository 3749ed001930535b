// Internal: the width and precision of a directive, its '*' arguments
// applied.
//
// Every converter of the engine reads them the same way: a negative '*'
// width is the '-' flag and the width's magnitude (2^31 for INT_MIN, which
// no int holds), a negative '*' precision is no precision at all, and
// written digits are read saturating, as printf_parse_number reads them.
// What "no precision" then means (a default, or none) is each converter's
// own rule.
#ifndef PORTKIT_INTERNAL_PRINTF_WIDTH_H
#define PORTKIT_INTERNAL_PRINTF_WIDTH_H

#include <limits.h>
#include <stddef.h>

#include <portkit/printf-parse.h>
#include "printf-conversion.h"
#include "printf-number.h"

namespace portkit::printf_width {

using printf_conversion::is_floating;

struct resolved {
  int flags;        // the directive's, with DF_LEFT for a negative '*' width
  size_t width = 0; // 0 without a width: no padding either way
  bool has_precision = false;
  size_t precision = 0; // 0 without a precision
  // A width or precision written in digits above INT_MAX, which glibc
  // refuses with EOVERFLOW. The magnitude of a '*' width of INT_MIN is
  // above INT_MAX too, but it is an argument, not a written number: the
  // limit on the field's length deals with it.
  bool written_above_int_max = false;
};

// DP's width and precision; SLOTS holds the fetched arguments, '*' ones
// included (the parser gives those kind SLOT_INT).
inline resolved resolve(const printf_directive &dp, const printf_arg_slot *slots) {
  resolved r;
  r.flags = dp.flag_bits;
  if (dp.width_text_start != nullptr) {
    if (dp.width_slot != NO_SLOT) {
      const int w = slots[dp.width_slot].a.a_int;
      if (w < 0) {
        r.flags |= DF_LEFT;
        r.width = 0u - static_cast<unsigned>(w);
      } else {
        r.width = static_cast<size_t>(w);
      }
    } else {
      const char *p = dp.width_text_start;
      r.width = printf_number::read(p);
      r.written_above_int_max = r.width > static_cast<size_t>(INT_MAX);
    }
  }
  if (dp.precision_text_start != nullptr) {
    if (dp.precision_slot != NO_SLOT) {
      const int v = slots[dp.precision_slot].a.a_int;
      if (v >= 0) {
        r.has_precision = true;
        r.precision = static_cast<size_t>(v);
      }
    } else {
      r.has_precision = true;
      const char *p = dp.precision_text_start + 1;
      r.precision = printf_number::read(p);
      r.written_above_int_max |= r.precision > static_cast<size_t>(INT_MAX);
    }
  }
  return r;
}

} // namespace portkit::printf_width

#endif
