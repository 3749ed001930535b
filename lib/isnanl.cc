#include "isnanl.h"

#include <stdint.h>
#include <string.h>

#include "internal/printf/x87.h"

int rpl_isnanl(long double x) {
#if PORTKIT_LONG_DOUBLE_X87
  namespace x87 = portkit::x87;
  return x87::is_nan(x87::decompose(x)) ? 1 : 0;
#elif PORTKIT_LONG_DOUBLE_FORMAT == 2
  // binary128 has no invalid encodings: a NaN is the all-ones exponent with
  // any fraction but zero (which is the infinity).
  namespace b128 = portkit::binary128;
  const b128::fields f = b128::decompose(x);
  return f.exponent == b128::kExponentMax && (f.fraction_high | f.fraction_low) != 0 ? 1 : 0;
#else
  // The IBM pair is a NaN when its first double is; a long double that is
  // a double is one when that double is.
  double high;
  memcpy(&high, &x, sizeof high);
  uint64_t bits;
  memcpy(&bits, &high, sizeof bits);
  return (bits & ~(uint64_t{1} << 63)) > (uint64_t{0x7FF} << 52) ? 1 : 0;
#endif
}
