// Internal: which converter produces a directive.
//
// The one place that decides, for the engine's full pass and its one pass
// alike, whether a directive is converted here (and by which converter),
// takes the long double special text, or is handed to the C library.
// Doubles are converted here only when the text cannot depend on anything
// but the directive and the value: rounding to nearest, the radix character
// '.', and denormals neither flushed nor read as zero (a program built with
// -Ofast or -ffast-math starts with both set, and std::to_chars would then
// print a subnormal as zero where the C library prints its digits).
#ifndef PORTKIT_INTERNAL_PRINTF_ROUTE_H
#define PORTKIT_INTERNAL_PRINTF_ROUTE_H

#include <fenv.h>
#include <langinfo.h>
#include <stdint.h>

#include <portkit/isnanl.h>
#include <portkit/printf-parse.h>
#include "printf-width.h"
#include "x87.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <xmmintrin.h>
#endif

namespace portkit::printf_route {

enum class route : unsigned char {
  delegate,  // rebuilt and handed to the C library's snprintf
  integer,   // "diouxX"
  character, // narrow "%c"
  string,    // narrow "%s"
  pointer,   // "%p"
  floating,  // a double in "fFeEgG"
  special,   // a long double NaN, infinity or zero: this library's text
  // A long double in a floating-point conversion before its value is
  // known: special or delegate (see of()).
  long_double,
};

// Whether the floating-point unit flushes denormal results to zero or
// reads denormal operands as zero.
inline bool denormals_flushed() {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
  return (_mm_getcsr() & 0x8040u) != 0; // FTZ (bit 15), DAZ (bit 6)
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  return ((fpcr >> 24) & 1u) != 0; // FZ flushes operands and results
#else
  // Elsewhere, by experiment: twice the least subnormal is a subnormal
  // again, zero when either is flushed.
  volatile double tiny = 0x1p-1074;
  return !(tiny * 2.0 > 0.0);
#endif
}

// What decides whether doubles are converted here, asked at most once
// per call: another thread may change the locale between calls, the
// caller the rounding mode.
class floating_env {
public:
  bool native() {
    if (state_ < 0) state_ = probe() ? 1 : 0;
    return state_ != 0;
  }

private:
  static bool probe() {
    if (fegetround() != FE_TONEAREST || denormals_flushed()) return false;
    const char *radix = nl_langinfo(RADIXCHAR);
    return radix[0] == '.' && radix[1] == '\0';
  }
  signed char state_ = -1;
};

// The route of a directive with the flags FLAGS and the conversion
// CONVERSION, whose value has KIND, before its value and the
// floating-point environment are looked at: route::floating stands for any
// double in "fFeEgG".
constexpr route by_conversion(char conversion, int flags, int kind) {
  if (kind == SLOT_LONG_DOUBLE && printf_width::is_floating(conversion))
    return route::long_double; // whatever the flags: the special text has none of them
  if ((flags & (DF_GROUPING | DF_LOCALE_DIGITS)) != 0) return route::delegate;
  switch (conversion) {
  case 'd':
  case 'i':
  case 'o':
  case 'u':
  case 'x':
  case 'X': return route::integer;
  case 'c': return kind == SLOT_CHAR ? route::character : route::delegate;
  case 's': return kind == SLOT_STRING ? route::string : route::delegate;
  case 'p': return route::pointer;
  case 'f':
  case 'F':
  case 'e':
  case 'E':
  case 'g':
  case 'G': return route::floating;
  default: return route::delegate; // "aA" of a double
  }
}

// The route of DP, whose value has KIND, before its value is looked at;
// '%' and 'n' are no business of the converters and never asked.
inline route choose(const printf_directive &dp, int kind, floating_env &env) {
  const route r = by_conversion(dp.conversion_char, dp.flag_bits, kind);
  return r == route::floating && !env.native() ? route::delegate : r;
}

// A long double that this library formats itself: a NaN, an infinity or a
// zero, told from the encoding alone. (No arithmetic: in a directed
// rounding mode LDBL_MAX + LDBL_MAX is LDBL_MAX again.)
inline bool special_value(long double x) {
#if PORTKIT_LONG_DOUBLE_X87
  if (x87::zero_or_infinity(x87::decompose(x))) return true;
#else
  if (binary128::zero_or_infinity(binary128::decompose(x))) return true;
#endif
  return rpl_isnanl(x) != 0;
}

// The route of DP with its value S at hand.
inline route of(const printf_directive &dp, const printf_arg_slot &s, floating_env &env) {
  const route r = choose(dp, s.kind, env);
  if (r != route::long_double) return r;
  return special_value(s.a.a_longdouble) ? route::special : route::delegate;
}

} // namespace portkit::printf_route

#endif
