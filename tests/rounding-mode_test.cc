// The rounding-mode detection the tests of the directed modes rely on.
#include "support/rounding-mode.h"

#include <fenv.h>
#include <gtest/gtest.h>

#include "support/emulator.h"

namespace {

// Natively the directed modes always take effect: a detection that says
// otherwise would skip every rounding-mode test unseen. (Under an emulator
// either answer can be true.) The mode in force is left as it was, a
// directed one included.
TEST(RoundingModes, DetectedAndModeKept) {
  const char *why = portkit_test::rounding_modes_ignored();
  if (portkit_test::emulator() == nullptr) {
    EXPECT_EQ(why, nullptr) << why;
  }
  EXPECT_EQ(fegetround(), FE_TONEAREST);
  ASSERT_EQ(fesetround(FE_TOWARDZERO), 0);
  const int before = fegetround(); // an emulation may not even keep it
  portkit_test::rounding_modes_ignored();
  const int after = fegetround();
  fesetround(FE_TONEAREST);
  EXPECT_EQ(after, before);
  if (portkit_test::emulator() == nullptr) {
    EXPECT_EQ(after, FE_TOWARDZERO);
  }
}

} // namespace
