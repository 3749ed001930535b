// The engine's own floating-point texts against glibc's snprintf: random
// bit patterns (subnormals, huge exponents, NaN payloads, infinities) in
// every conversion, with random flags, widths and precisions, in all four
// rounding modes and three locales (the '.' radix of C, the ',' radix and
// '.' separator of de_DE, the three-byte separator U+202F of fr_FR); then
// the values that are hard by construction, and the converter's limits.
//
// PORTKIT_FLOAT_SCALE multiplies the random samples (the long run, labelled
// "large", sets it to 10: three million doubles, a hundred thousand long
// doubles); under an emulator the samples are an eighth.
#include <portkit/vasnprintf.h>
#include <portkit/internal/printf/float-bits.h>
#include <portkit/internal/printf/x87.h>

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "printf-test-util.h"
#include "support/alloc-fail.h"
#include "support/emulator.h"
#include "support/locale-scope.h"

namespace {

using printf_test::format;
using printf_test::glibc;

using printf_test::rng;

double double_of(uint64_t bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// A long double from random bits. x87 encodings the hardware calls invalid
// (unnormals, pseudo-denormals) print as "nan" by this library's rule
// (printf-special_test.cc), so they get their integer bit right here.
long double long_double_of(rng &r) {
#if PORTKIT_LONG_DOUBLE_FORMAT == 1
  namespace x87 = portkit::x87;
  const uint64_t bits = r.next();
  const uint16_t top = static_cast<uint16_t>(r.next());
  x87::fields f{bits, static_cast<uint16_t>(top & 0x7FFF), (top & 0x8000) != 0};
  if (f.exponent == 0)
    f.significand &= ~x87::kIntegerBit;
  else
    f.significand |= x87::kIntegerBit;
  return x87::compose(f);
#else
  unsigned char bytes[sizeof(long double)];
  for (size_t i = 0; i < sizeof bytes; i += 8) {
    const uint64_t v = r.next();
    memcpy(bytes + i, &v, sizeof bytes - i < 8 ? sizeof bytes - i : 8);
  }
  long double x;
  memcpy(&x, bytes, sizeof x);
  return x;
#endif
}

bool is_nan(long double x) {
  return portkit::float_bits::class_of(x) == portkit::float_bits::kind::nan;
}

size_t samples(size_t natively) {
  size_t n = natively;
  if (const char *v = getenv("PORTKIT_FLOAT_SCALE")) n *= strtoul(v, nullptr, 10);
  if (portkit_test::emulator() != nullptr) n /= 8;
  return n;
}

// A random directive: flags, a width, a precision (mostly 0 to 40, now and
// then a large one), the size modifier and a conversion out of CONVS.
std::string directive(rng &r, const char *modifier, const char *convs, bool grouped = false) {
  char d[64];
  char *q = d;
  *q++ = '%';
  if (grouped) *q++ = '\'';
  static const char kFlags[] = {'-', '+', ' ', '#', '0', '\''};
  for (const char f : kFlags)
    if (r.below(4) == 0) *q++ = f;
  if (r.below(3) == 0) q += snprintf(q, 8, "%u", r.below(40));
  switch (r.below(8)) {
  case 0: break;
  case 1: *q++ = '.'; break;
  case 2: q += snprintf(q, 8, ".%u", 300 + r.below(900)); break;
  default: q += snprintf(q, 8, ".%u", r.below(41)); break;
  }
  q += snprintf(q, 4, "%s", modifier);
  *q++ = convs[r.below(static_cast<unsigned>(strlen(convs)))];
  return std::string(d, static_cast<size_t>(q - d));
}

struct mode_name {
  int mode;
  const char *name;
};
constexpr mode_name kModes[] = {{FE_TONEAREST, "nearest"},
                                {FE_UPWARD, "upward"},
                                {FE_DOWNWARD, "downward"},
                                {FE_TOWARDZERO, "toward zero"}};

// Runs BODY in each rounding mode and each locale the host has.
template <class Body> void in_every_environment(Body body) {
  for (const char *loc : {"C", "de_DE.utf8", "fr_FR.utf8"}) {
    if (!set_locale(loc)) {
      missing_locale(loc);
      continue;
    }
    for (const mode_name &m : kModes) {
      ASSERT_EQ(fesetround(m.mode), 0);
      body(loc, m.name);
      fesetround(FE_TONEAREST);
    }
  }
  setlocale(LC_ALL, "C");
}

constexpr const char *kConversions = "fFeEgGaA";

// N values from NEXT(r) (those it rejects as nullopt skipped), each with a
// random directive of length modifier MOD, in every environment: ours and
// glibc's texts are the same.
template <class T, class Next>
void expect_agreement(size_t n, uint64_t seed, const char *mod, Next next) {
  rng r{seed};
  size_t compared = 0, differences = 0;
  in_every_environment([&](const char *loc, const char *mode) {
    for (size_t i = 0; i < n; ++i) {
      const std::optional<T> x = next(r);
      if (!x) continue;
      const std::string d = directive(r, mod, kConversions);
      const auto got = format(d.c_str(), *x).text;
      const auto want = glibc(d.c_str(), *x);
      ++compared;
      if (got != want && ++differences <= 20)
        ADD_FAILURE() << d << " of " << std::hexfloat << *x << " in " << loc << ", " << mode
                      << ": ours [" << got.value_or("<failed>") << "] glibc ["
                      << want.value_or("<failed>") << "]";
    }
  });
  EXPECT_EQ(differences, 0u) << "of " << compared;
}

TEST(PrintfFloat, RandomDoublesAgreeWithGlibc) {
  expect_agreement<double>(samples(25000), 0x9E3779B97F4A7C15u, "",
                           [](rng &r) { return std::optional<double>(double_of(r.next())); });
}

TEST(PrintfFloat, RandomLongDoublesAgreeWithGlibc) {
  expect_agreement<long double>(samples(800), 0xD1B54A32D192ED03u, "L", [](rng &r) {
    const long double x = long_double_of(r);
    // No sign by this library's rule (printf-special_test.cc).
    return is_nan(x) ? std::nullopt : std::optional<long double>(x);
  });
}

// Values of everyday size, 2^-80 to 2^80, where random bits rarely land:
// a significand of every length (short ones are integers or exact short
// fractions), so the digits of the common precisions come from the value's
// integer part, its fraction or both.
template <class T> T everyday(rng &r) {
  const unsigned bits = 1 + r.below(64);
  uint64_t m = r.next() >> (64 - bits);
  m |= uint64_t{1} << (bits - 1);
  const int e = static_cast<int>(r.below(161)) - 80 - static_cast<int>(bits);
  const T x = ldexp(static_cast<T>(m), e); // m rounded to T, then exact
  return r.below(2) == 0 ? -x : x;
}

TEST(PrintfFloat, EverydayMagnitudesAgreeWithGlibc) {
  expect_agreement<double>(samples(6000), 0x2545F4914F6CDD1Du, "",
                           [](rng &r) { return std::optional<double>(everyday<double>(r)); });
  expect_agreement<long double>(samples(3000), 0x5851F42D4C957F2Du, "L", [](rng &r) {
    return std::optional<long double>(everyday<long double>(r));
  });
}

// Compares each directive of FORMATS for each value in every rounding mode
// (C locale); returns the number of differences, the first few reported.
template <class T>
size_t compare_in_every_mode(const std::vector<T> &values,
                             const std::vector<std::string> &formats) {
  size_t differences = 0;
  for (const mode_name &m : kModes) {
    fesetround(m.mode);
    for (const T x : values)
      for (const std::string &f : formats) {
        const auto got = format(f.c_str(), x).text;
        const auto want = glibc(f.c_str(), x);
        if (got != want && ++differences <= 10) {
          fesetround(FE_TONEAREST);
          ADD_FAILURE() << f << " of " << std::hexfloat << x << " " << m.name << ": ours ["
                        << got.value_or("<failed>").substr(0, 200) << "] glibc ["
                        << want.value_or("<failed>").substr(0, 200) << "]";
          fesetround(m.mode);
        }
      }
  }
  fesetround(FE_TONEAREST);
  return differences;
}

std::vector<std::string> precisions(const char *flags, const char *conv, int from, int to) {
  std::vector<std::string> v;
  for (int p = from; p <= to; ++p) {
    char f[32];
    snprintf(f, sizeof f, "%%%s.%d%s", flags, p, conv);
    v.push_back(f);
  }
  return v;
}

// q / 2^(j+1) for an odd q has j+1 fraction digits, the last a 5: at
// precision j it is an exact tie, broken to even (or by the mode).
TEST(PrintfFloat, ExactTiesAtEveryPosition) {
  rng r{0xA0761D6478BD642Fu};
  for (int j = 0; j <= 1073; j += (j < 60 ? 1 : 37)) {
    std::vector<double> values;
    for (int k = 0; k < 3; ++k) {
      const uint64_t q = (r.next() >> (11 + r.below(50))) | 1;
      values.push_back(ldexp(static_cast<double>(q), -(j + 1)));
      values.push_back(-ldexp(static_cast<double>(q), -(j + 1)));
    }
    std::vector<std::string> formats;
    for (int p : {j - 1, j, j + 1})
      if (p >= 0) {
        formats.push_back("%." + std::to_string(p) + "f");
        formats.push_back("%#." + std::to_string(p) + "g");
      }
    ASSERT_EQ(compare_in_every_mode(values, formats), 0u) << "position " << j;
  }
  // Ties in the significant digits of %e and %g, integers and fractions.
  std::vector<double> ties = {0.5, 1.5, 2.5, 0.125, 0.375, 25, 35, 125, 1125, 0x1p-1074};
  for (double t = 15; t < 1e22; t *= 10) ties.push_back(t);
  for (double t = 0.25; t > 1e-300; t /= 4) ties.push_back(t * 3);
  EXPECT_EQ(compare_in_every_mode(ties, precisions("", "e", 0, 25)), 0u);
  EXPECT_EQ(compare_in_every_mode(ties, precisions("#", "g", 0, 25)), 0u);
  std::vector<long double> long_ties;
  for (int j : {0, 1, 5, 63, 64, 200, 1074, 5000, 16444})
    long_ties.push_back(ldexpl(static_cast<long double>(0xB504F333F9DE6485u | 1), -(j + 1)));
  std::vector<std::string> long_formats;
  for (int j : {0, 1, 5, 63, 64, 200, 1074, 5000, 16444})
    for (int p : {j - 1, j, j + 1})
      if (p >= 0) long_formats.push_back("%." + std::to_string(p) + "Lf");
  EXPECT_EQ(compare_in_every_mode(long_ties, long_formats), 0u);
}

// "%a" rounded at every digit of fractions that carry through all of them
// (2 - 2^-k, a run of ones) or stop at a tie (1 + 2^-k), either sign.
TEST(PrintfFloat, HexDigitsCarryAtEveryPosition) {
  std::vector<double> values;
  std::vector<long double> long_values;
  for (int k = 1; k <= LDBL_MANT_DIG; ++k) {
    if (k <= DBL_MANT_DIG)
      for (const double v : {2 - ldexp(1, -k), 1 + ldexp(1, -k), 0x1.8p-1030 - ldexp(1, -1030 - k)})
        values.insert(values.end(), {v, -v});
    for (const long double v : {2 - ldexpl(1, -k), 1 + ldexpl(1, -k)})
      long_values.insert(long_values.end(), {v, -v});
  }
  EXPECT_EQ(compare_in_every_mode(values, precisions("", "a", 0, 15)), 0u);
  EXPECT_EQ(compare_in_every_mode(long_values, precisions("#", "La", 0, 30)), 0u);
}

#if PORTKIT_LONG_DOUBLE_FORMAT == 3
// Pairs of doubles of every kind: the first subnormal, the smallest
// normal or any, a power of two (a second double of the other sign
// borrows from it), the second at every distance from the first (above
// it too, and beyond the shift range), of either sign.
TEST(PrintfFloat, IbmPairsOfEveryKind) {
  rng r{0x94D049BB133111EBu};
  std::vector<long double> values;
  for (int i = 0; i < 3000; ++i) {
    const uint64_t sign = r.next() & (uint64_t{1} << 63);
    uint64_t high = r.next() & ~(uint64_t{1} << 63);
    switch (r.below(4)) {
    case 0: high &= (uint64_t{1} << 52) - 1; break; // subnormal
    case 1: high = (high & ((uint64_t{1} << 52) - 1)) | (uint64_t{1 + r.below(2)} << 52); break;
    case 2: high &= ~((uint64_t{1} << 52) - 1); break; // a power of two
    default: break;
    }
    if ((high >> 52) >= 0x7FF || high == 0) continue;
    const int exponent = static_cast<int>(high >> 52) - static_cast<int>(r.below(260)) + 130;
    uint64_t low = r.next() & ((uint64_t{1} << 52) - 1);
    if (exponent > 0 && exponent < 0x7FF && r.below(8) != 0)
      low |= static_cast<uint64_t>(exponent) << 52;
    else if (r.below(2) == 0)
      low = r.next() & ~(uint64_t{1} << 63);
    if ((low >> 52) >= 0x7FF) continue;
    low |= r.next() & (uint64_t{1} << 63);
    const double d[2] = {double_of(high | sign), double_of(low)};
    long double x;
    memcpy(&x, d, sizeof x);
    values.push_back(x);
  }
  // A borrow that takes the smallest normal first double below it.
  for (const double low : {-0x1p-1074, -0x1p-1060, -0x1p-1023, -0x3p-1074})
    for (const double high : {0x1p-1022, -0x1p-1022, 0x1p-1021}) {
      const double d[2] = {high, high < 0 ? -low : low};
      long double x;
      memcpy(&x, d, sizeof x);
      values.push_back(x);
    }
  EXPECT_EQ(compare_in_every_mode(values, {"%La", "%.0La", "%.13LA", "%#.20La", "%.40Le", "%.35Lg",
                                           "%.20Lf", "%Lg", "%.1100Lf"}),
            0u);
}
#endif

TEST(PrintfFloat, ExtremesAtFullPrecision) {
  const std::vector<double> doubles = {DBL_MAX,
                                       -DBL_MAX,
                                       DBL_MIN,
                                       DBL_TRUE_MIN,
                                       -DBL_MIN - -DBL_TRUE_MIN, // the largest subnormal
                                       0.0,
                                       -0.0};
  const std::vector<std::string> formats = {"%.5000f", "%.5000e", "%.5000g", "%#.5000g", "%.800a",
                                            "%.0e",    "%.0f",    "%.1g",    "%a",       "%'.5f",
                                            "%.767e",  "%.1074f", "%.1073f", "%.766e"};
  EXPECT_EQ(compare_in_every_mode(doubles, formats), 0u);
  std::vector<long double> long_doubles = {LDBL_MAX, -LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN,
                                           LDBL_MIN - LDBL_TRUE_MIN};
  std::vector<std::string> long_formats;
  for (const std::string &f : formats)
    long_formats.push_back(f.substr(0, f.size() - 1) + "L" + f.back());
  if (portkit_test::emulator() == nullptr)
    for (const char *f : {"%.16500Lf", "%.11600Le", "%.16445Lf", "%.16494Lf", "%.12000Lg"})
      long_formats.push_back(f);
  EXPECT_EQ(compare_in_every_mode(long_doubles, long_formats), 0u);
}

// The neighbours of each power of ten: one unit in the last place below
// and above, where a digit count or a style changes.
TEST(PrintfFloat, NeighboursOfPowersOfTen) {
  // Every power of ten natively, one in five under an emulator.
  const int step = portkit_test::emulator() != nullptr ? 5 : 1;
  std::vector<double> values;
  for (int e = -323; e <= 308; e += step) {
    char text[16];
    snprintf(text, sizeof text, "1e%d", e);
    const double p = strtod(text, nullptr);
    values.push_back(nextafter(p, 0.0));
    values.push_back(p);
    values.push_back(nextafter(p, INFINITY));
  }
  std::vector<std::string> formats = precisions("", "e", 0, 17);
  for (const std::string &f : precisions("", "g", 0, 17)) formats.push_back(f);
  for (const char *f : {"%f", "%.0f", "%.3f", "%#g", "%g", "%'f"}) formats.push_back(f);
  EXPECT_EQ(compare_in_every_mode(values, formats), 0u);
  std::vector<long double> long_values;
  for (int e = -4950; e <= 4932; e += 131 * step) {
    char text[16];
    snprintf(text, sizeof text, "1e%d", e);
    const long double p = strtold(text, nullptr);
    long_values.push_back(nextafterl(p, 0.0L));
    long_values.push_back(nextafterl(p, INFINITY));
  }
  EXPECT_EQ(compare_in_every_mode(long_values, {"%.0Le", "%.17Le", "%.20Lg", "%.3Lg", "%.2Lf"}),
            0u);
}

// A width or precision past INT_MAX, written or as a '*' argument, fails
// with EOVERFLOW before any digit is made, whatever the conversion.
TEST(PrintfFloat, SizesPastTheLimitOverflow) {
  const struct {
    const char *fmt;
    int star;
  } cases[] = {{"%.2147483648f", 0},  {"%2147483648e", 0},  {"%.*f", INT_MAX},
               {"%.*E", INT_MAX - 2}, {"%#.*g", INT_MAX},   {"%.2147483648a", 0},
               {"%.*A", INT_MAX},     {"%'.2147483648d", 0}};
  for (const auto &c : cases) {
    const std::string fmt = c.fmt;
    const bool star = fmt.find('*') != std::string::npos;
    const bool integer = fmt.back() == 'd';
    const printf_test::result r = integer ? format(c.fmt, 5)
                                  : star  ? format(c.fmt, c.star, 1.5)
                                          : format(c.fmt, 1.5);
    EXPECT_FALSE(r.text.has_value()) << c.fmt;
    EXPECT_EQ(r.err, EOVERFLOW) << c.fmt;
  }
  const printf_test::result r = format("%.*Lf", INT_MAX, 1.5L);
  EXPECT_EQ(r.err, EOVERFLOW);
  // Not every large precision is too large: "%g" drops the zeros.
  EXPECT_EQ(format("%.*g", INT_MAX, 1.5).text, "1.5");
}

// Long texts of both types grown on the heap: every allocation failing in
// turn gives ENOMEM and leaves nothing behind (the leak checker of the
// ASan build sees to the latter).
TEST(PrintfFloat, AllocationFailureSweep) {
  const std::string want = *glibc("%.3000Lf|%'.1500f|%.2000La", LDBL_MAX, DBL_MAX, LDBL_MIN);
  const long points = alloc_fail::sweep([&] {
    size_t len = 0;
    errno = 0;
    char *out = printf_call::asnprintf(nullptr, &len, "%.3000Lf|%'.1500f|%.2000La", LDBL_MAX,
                                       DBL_MAX, LDBL_MIN);
    if (out == nullptr) {
      EXPECT_EQ(errno, ENOMEM);
      return;
    }
    EXPECT_EQ(std::string(out, len), want);
    free(out);
  });
  EXPECT_GE(points, 2);
}

// Integers with the grouping flag: every integer conversion, sizes and
// flags at random, in each locale.
TEST(PrintfGrouping, RandomIntegersAgreeWithGlibc) {
  const size_t n = samples(4000);
  rng r{0x2545F4914F6CDD1Du};
  size_t differences = 0;
  for (const char *loc : {"C", "de_DE.utf8", "fr_FR.utf8"}) {
    if (!set_locale(loc)) {
      missing_locale(loc);
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      // Magnitudes of every length, zero included.
      const uint64_t v = r.next() >> r.below(64);
      const bool wide = r.below(2) == 0;
      const std::string d = directive(r, wide ? "ll" : "", "diouxX", true);
      const auto got =
          wide ? format(d.c_str(), v).text : format(d.c_str(), static_cast<int>(v)).text;
      const auto want = wide ? glibc(d.c_str(), v) : glibc(d.c_str(), static_cast<int>(v));
      if (got != want && ++differences <= 20)
        ADD_FAILURE() << d << " of " << v << " in " << loc << ": ours [" << got.value_or("<failed>")
                      << "] glibc [" << want.value_or("<failed>") << "]";
    }
  }
  setlocale(LC_ALL, "C");
  EXPECT_EQ(differences, 0u);
}

} // namespace
