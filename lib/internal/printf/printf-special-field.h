// Internal: the long double NaNs, infinities and zeros of printf-special as
// fields of the engine's writer.
//
// The formatting engine lays the text out with printf_write::field like
// every text it converts itself, and gives it the same INT_MAX limit;
// printf_special_format lays the same field out in its own buffer.
#ifndef PORTKIT_INTERNAL_PRINTF_SPECIAL_FIELD_H
#define PORTKIT_INTERNAL_PRINTF_SPECIAL_FIELD_H

#include <stddef.h>

#include <portkit/printf-parse.h>
#include "printf-write.h"

namespace portkit::printf_special {

struct text {
  printf_write::field f; // prefix, zeros, padding and body_len; no body yet
  char conversion;
  enum class value : unsigned char { nan, infinity, zero } what;
  size_t precision;
  bool alt;
  char radix;
  bool written_above_int_max; // a width or precision glibc refuses
};

// Describes the text of DP, whose value (in SLOTS, with its '*' arguments)
// is a NaN, an infinity or a zero; the body is written by write_body.
void describe(const printf_directive &dp, const printf_arg_slot *slots, text &t);

// Writes the t.f.body_len bytes of the body at BUF.
void write_body(const text &t, char *buf);

} // namespace portkit::printf_special

#endif
