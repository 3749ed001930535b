// Whether the floating-point rounding mode takes effect on this target.
// Some FPU emulations accept fesetround and go on rounding to nearest
// (qemu-user's mips64el): a test of the directed modes skips there, with
// the reason, rather than judge the code under test by arithmetic that
// never ran in the mode it set. Every test that changes the rounding mode
// starts with PORTKIT_SKIP_UNLESS_ROUNDING_MODES().
#ifndef PORTKIT_TEST_SUPPORT_ROUNDING_MODE_H
#define PORTKIT_TEST_SUPPORT_ROUNDING_MODE_H

#include <fenv.h>
#include <gtest/gtest.h>

namespace portkit_test {

// Null when 1/3 comes out differently rounded upward and downward; else
// why the directed modes cannot be tested here. The mode in force is put
// back before it returns.
inline const char *rounding_modes_ignored() {
  const int saved = fegetround();
  // Volatile operands and results: the divisions are made at run time,
  // each before the next change of mode.
  volatile double one = 1.0, three = 3.0;
  volatile double up = 0, down = 0;
  const bool set = fesetround(FE_UPWARD) == 0 && (up = one / three, fesetround(FE_DOWNWARD) == 0) &&
                   (down = one / three, true);
  fesetround(saved);
  if (!set) return "fesetround refuses FE_UPWARD or FE_DOWNWARD on this target";
  if (up == down)
    return "the rounding mode has no effect on this target's arithmetic (fesetround succeeds, "
           "but 1/3 rounds the same upward and downward: an FPU emulation that ignores it)";
  return nullptr;
}

} // namespace portkit_test

// Skips the current test, with the reason, when the rounding mode has no
// effect here.
#define PORTKIT_SKIP_UNLESS_ROUNDING_MODES()                                                       \
  do {                                                                                             \
    if (const char *portkit_why_ = ::portkit_test::rounding_modes_ignored())                       \
      GTEST_SKIP() << portkit_why_;                                                                \
  } while (0)

#endif
