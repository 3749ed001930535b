// Internal: the decimal numbers of a printf format (positions, widths and
// precisions), read saturating: a number too large for size_t is SIZE_MAX.
//
// Inline, because the converters read a width or precision for every
// directive that has one; printf_parse_number is this same reader.
#ifndef PORTKIT_INTERNAL_PRINTF_NUMBER_H
#define PORTKIT_INTERNAL_PRINTF_NUMBER_H

#include <stddef.h>
#include <stdint.h>

#include "../interface/saturating.h"

namespace portkit::printf_number {

// The run of decimal digits at P (0 when there is none); leaves P past it.
inline size_t read(const char *&p) {
  // Up to this value a step cannot overflow and needs no saturation.
  constexpr size_t exact = (SIZE_MAX - 9) / 10;
  size_t n = 0;
  for (unsigned d; (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
    n = n <= exact ? n * 10 + d : add_sat(mul_sat(n, size_t{10}), size_t{d});
  return n;
}

} // namespace portkit::printf_number

#endif
