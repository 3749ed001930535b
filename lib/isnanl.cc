#include "isnanl.h"

#include "internal/x87.h"

int rpl_isnanl(long double x) {
  namespace x87 = portkit::x87;
  const x87::fields f = x87::decompose(x);
  const bool integer_bit = (f.significand & x87::kIntegerBit) != 0;
  if (f.exponent == 0) return integer_bit ? 1 : 0; // pseudo-denormal
  if (f.exponent == x87::kExponentMax) return f.significand != x87::kIntegerBit ? 1 : 0;
  return integer_bit ? 0 : 1; // unnormal
}
