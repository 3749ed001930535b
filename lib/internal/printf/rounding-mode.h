// Internal: the current rounding mode, read from the floating-point
// control register of the target as the C library reads it, so that the
// library needs no libm for it.
#ifndef PORTKIT_INTERNAL_ROUNDING_MODE_H
#define PORTKIT_INTERNAL_ROUNDING_MODE_H

#include <stdint.h>

#include "float-decimal.h"

namespace portkit {

inline float_decimal::rounding current_rounding() {
  using r = float_decimal::rounding;
#if defined(__x86_64__) || defined(__i386__)
  // The x87 control word, bits 10-11, which the C library's fegetround
  // reads on x86 (fesetround sets it and the SSE control register alike).
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  static constexpr r kModes[] = {r::nearest, r::downward, r::upward, r::toward_zero};
  return kModes[(cw >> 10) & 3];
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  static constexpr r kModes[] = {r::nearest, r::upward, r::downward, r::toward_zero};
  return kModes[(fpcr >> 22) & 3];
#elif defined(__arm__) && defined(__ARM_FP)
  uint32_t fpscr;
  __asm__ __volatile__("vmrs %0, fpscr" : "=r"(fpscr));
  static constexpr r kModes[] = {r::nearest, r::upward, r::downward, r::toward_zero};
  return kModes[(fpscr >> 22) & 3];
#elif defined(__s390x__) || defined(__s390__)
  uint32_t fpc;
  __asm__ __volatile__("efpc %0" : "=d"(fpc));
  static constexpr r kModes[] = {r::nearest, r::toward_zero, r::upward, r::downward};
  return kModes[fpc & 3];
#elif defined(__powerpc__) && !defined(__NO_FPRS__)
  double fpscr;
  __asm__ __volatile__("mffs %0" : "=f"(fpscr));
  uint64_t bits;
  __builtin_memcpy(&bits, &fpscr, sizeof bits);
  static constexpr r kModes[] = {r::nearest, r::toward_zero, r::upward, r::downward};
  return kModes[bits & 3];
#elif defined(__mips__) && !defined(__mips_soft_float)
  uint32_t fcsr;
  __asm__ __volatile__("cfc1 %0, $31" : "=r"(fcsr));
  static constexpr r kModes[] = {r::nearest, r::toward_zero, r::upward, r::downward};
  return kModes[fcsr & 3];
#else
  // Elsewhere, by experiment on values whose sums are not representable.
  volatile double one = 1.0, tiny = 0x1p-60;
  const double up = one + tiny, down = -one - tiny;
  if (up > 1.0) return r::upward;
  if (down < -1.0) return r::downward;
  if (one - tiny < 1.0) return r::toward_zero;
  return r::nearest;
#endif
}

} // namespace portkit

#endif
