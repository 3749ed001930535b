// rpl_isnanl reads bits and raises nothing; where long double is IEEE
// binary128 (aarch64, s390x), a NaN is the all-ones exponent with any
// non-zero fraction, read from the bits in the target's byte order. The x87
// encodings are tested with the special values (printf-special_test.cc).
#include <portkit/isnanl.h>
#include <portkit/internal/printf/x87.h>

#include <fenv.h>
#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

#if PORTKIT_LONG_DOUBLE_X87
long double signalling_nan() {
  return portkit::x87::compose({portkit::x87::kIntegerBit | 1, 0x7FFF, false});
}
#elif PORTKIT_LONG_DOUBLE_FORMAT == 2
namespace b128 = portkit::binary128;

long double raw_value(uint16_t exponent, uint64_t high, uint64_t low, bool negative = false) {
  return b128::compose({high, low, exponent, negative});
}

long double signalling_nan() { return raw_value(0x7FFF, 0, 1); }

// The values every format has are in printf-special_test.cc; these are the
// encodings, bit by bit.
TEST(IsnanlBinary128, Classification) {
  const uint64_t top = uint64_t{1} << 47; // the quiet bit
  const struct {
    long double x;
    int nan;
  } cases[] = {
      {raw_value(0x7FFF, 0, 0), 0},       // +infinity
      {raw_value(0x7FFF, 0, 0, true), 0}, // -infinity
      {raw_value(0x7FFF, 0, 1), 1},       // signalling, lowest fraction bit only
      {raw_value(0x7FFF, 1, 0), 1},       // signalling, lowest bit of the high half
      {raw_value(0x7FFF, top, 0), 1},     // quiet
      {raw_value(0x7FFF, top, 0, true), 1},
      {raw_value(0x7FFE, b128::kFractionHighMask, ~uint64_t{0}), 0}, // the largest finite
      {raw_value(0, 0, 1), 0},                                       // the smallest denormal
      {raw_value(0, b128::kFractionHighMask, ~uint64_t{0}), 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(rpl_isnanl(cases[i].x), cases[i].nan) << i;
}

// The fields are where the target's byte order puts them: the compiler's own
// values decompose as IEEE says.
TEST(IsnanlBinary128, FieldsOfKnownValues) {
  const b128::fields two = b128::decompose(-2.0L);
  EXPECT_TRUE(two.negative);
  EXPECT_EQ(two.exponent, 0x4000);
  EXPECT_EQ(two.fraction_high | two.fraction_low, 0u);
  const b128::fields tiny = b128::decompose(LDBL_TRUE_MIN);
  EXPECT_EQ(tiny.exponent, 0);
  EXPECT_EQ(tiny.fraction_high, 0u);
  EXPECT_EQ(tiny.fraction_low, 1u);
  EXPECT_EQ(b128::compose(two), -2.0L);
  EXPECT_EQ(raw_value(0x7FFE, b128::kFractionHighMask, ~uint64_t{0}), LDBL_MAX);
}

#else
// A long double that is a pair of doubles (powerpc), or a double (arm): a
// NaN exactly when its first double is one.
double double_of(uint64_t bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

long double raw_value(uint64_t high, uint64_t low = 0) {
  long double x = 0.0L;
  const double pair[2] = {double_of(high), double_of(low)};
  memcpy(&x, pair, sizeof x < sizeof pair ? sizeof x : sizeof pair);
  __asm__("" : "+m"(x)); // the encoding as it stands, not as folded
  return x;
}

long double signalling_nan() { return raw_value(0x7FF0000000000001u); }

TEST(IsnanlDoublePair, Classification) {
  const struct {
    long double x;
    int nan;
  } cases[] = {
      {raw_value(0x7FF0000000000000u), 0},                      // +infinity
      {raw_value(0xFFF0000000000000u), 0},                      // -infinity
      {raw_value(0x7FF0000000000001u), 1},                      // signalling
      {raw_value(0x7FF8000000000000u), 1},                      // quiet
      {raw_value(0xFFF8000000000000u), 1},                      // quiet, negative
      {raw_value(0x7FEFFFFFFFFFFFFFu), 0},                      // the largest finite first double
      {raw_value(0x0000000000000001u), 0},                      // the smallest denormal
      {raw_value(0x3FF0000000000000u, 0x3C90000000000000u), 0}, // 1 + 2^-54 as a pair
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(rpl_isnanl(cases[i].x), cases[i].nan) << i;
}
#endif

// Reading the bits raises nothing, even for a signalling NaN, which any
// floating-point comparison would raise FE_INVALID for.
TEST(Isnanl, SignallingNanRaisesNothing) {
  volatile long double snan = signalling_nan();
  feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(rpl_isnanl(snan), 1);
  EXPECT_EQ(fetestexcept(FE_INVALID), 0);
}

} // namespace
