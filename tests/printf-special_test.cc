// The long double NaN, infinity and zero text, through vasnprintf and
// directly, including invalid x87 encodings and a comma-radix locale.
#include <portkit/isnanl.h>
#include <portkit/printf-parse.h>
#include <portkit/printf-special.h>
#include <portkit/vasnprintf.h>
#include <portkit/internal/printf/x87.h>

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "printf-test-util.h"
#include "support/alloc-fail.h"
#include "support/locale-scope.h"

using printf_test::format;

namespace {

// The x87 encodings that have no counterpart in binary128 (pseudo-denormals,
// unnormals, pseudo-infinities) and the x87 control word are tested on x87
// only.
#if PORTKIT_LONG_DOUBLE_X87
namespace x87 = portkit::x87;

// The encoding, hidden from the optimiser: a compiler that folds the
// composition at compile time may store a pseudo-denormal as the normal
// number of the same value (clang does), and the case would test nothing.
long double raw_value(uint16_t exponent, uint64_t significand, bool negative = false) {
  // The braces follow the order of x87::fields, significand before exponent, while this function
  // takes the exponent first.
  long double x = x87::compose({significand, exponent, negative});
  // The "+m" operand tells the compiler that x is read and changed in memory here, so it has to
  // store the composed bytes and can't assume their value afterwards.
  __asm__("" : "+m"(x));
  return x;
}
#endif

struct text_case {
  const char *format;
  long double value;
  const char *text;
};

TEST(PrintfSpecial, Zeros) {
  // Zero padding goes after the sign and after "0x". "%015Lf" of -0.0 starts from the nine
  // characters "-0.000000" and puts six zeros behind the '-'; "%010La" starts from "0x0p+0" and
  // puts four behind the 'x'. '-' cancels '0', and '+' wins over a space. For 'g' the precision
  // counts significant digits and 0 acts as 1, so "%#.0Lg" and "%#.1Lg" both give "0.".
  const text_case cases[] = {
      {"%Lf", 0.0L, "0.000000"},
      {"%Lf", -0.0L, "-0.000000"},
      {"%.Lf", 0.0L, "0"},
      {"%#.Lf", 0.0L, "0."},
      {"%+Lf", 0.0L, "+0.000000"},
      {"% Lf", 0.0L, " 0.000000"},
      {"%+ Lf", 0.0L, "+0.000000"},
      {"%015Lf", 0.0L, "00000000.000000"},
      {"%015Lf", -0.0L, "-0000000.000000"},
      {"%-12Lf", 0.0L, "0.000000    "},
      {"%-012Lf", 0.0L, "0.000000    "},
      {"%12LF", 0.0L, "    0.000000"},
      {"%Le", 0.0L, "0.000000e+00"},
      {"%.0LE", 0.0L, "0E+00"},
      {"%#.0Le", 0.0L, "0.e+00"},
      {"%012.2Le", -0.0L, "-0000.00e+00"},
      {"%Lg", 0.0L, "0"},
      {"%#Lg", 0.0L, "0.00000"},
      {"%#.0Lg", 0.0L, "0."},
      {"%#.1Lg", 0.0L, "0."},
      {"%#.3LG", 0.0L, "0.00"},
      {"%05Lg", 0.0L, "00000"},
      {"%La", 0.0L, "0x0p+0"},
      {"%LA", 0.0L, "0X0P+0"},
      {"%.2La", 0.0L, "0x0.00p+0"},
      {"%010La", 0.0L, "0x00000p+0"},
      {"%#La", 0.0L, "0x0.p+0"},
      {"%+011LA", -0.0L, "-0X00000P+0"},
      {"%'ILf", 0.0L, "0.000000"}, // grouping and locale digits change nothing
  };
  for (const auto &c : cases) EXPECT_EQ(format(c.format, c.value).text, c.text) << c.format;
}

TEST(PrintfSpecial, Infinities) {
  // volatile keeps the compiler from working out the division itself, so the infinity is made at
  // run time.
  volatile long double zero = 0.0L;
  const long double inf = 1.0L / zero;
  // Infinity keeps its sign and obeys '+' and space, but the '0' flag pads it with spaces, as
  // "%010Lf" shows, and a precision has no effect.
  const text_case cases[] = {
      {"%Lf", inf, "inf"},      {"%LF", inf, "INF"},        {"%LE", -inf, "-INF"},
      {"%+Lf", inf, "+inf"},    {"% Lg", inf, " inf"},      {"%010Lf", inf, "       inf"},
      {"%-6Lf", inf, "inf   "}, {"%-06La", -inf, "-inf  "}, {"%.30LA", inf, "INF"},
  };
  for (const auto &c : cases) EXPECT_EQ(format(c.format, c.value).text, c.text) << c.format;
}

TEST(PrintfSpecial, NansHaveNoSign) {
  const long double nan = NAN;
  // Neither the sign bit nor the '+' and space flags put anything before "nan", and '0' pads with
  // spaces. The sign is dropped before the width is applied: "%05Lf" gives two spaces and three
  // letters.
  const text_case cases[] = {
      {"%Lf", nan, "nan"},     {"%LG", nan, "NAN"},   {"%+Lf", nan, "nan"},
      {"%+Lf", -nan, "nan"},   {"% Le", -nan, "nan"}, {"%05Lf", nan, "  nan"},
      {"%-5La", nan, "nan  "},
  };
  for (const auto &c : cases) EXPECT_EQ(format(c.format, c.value).text, c.text) << c.format;
}

#if PORTKIT_LONG_DOUBLE_X87
TEST(PrintfSpecial, InvalidEncodingsPrintAsNan) {
  // These encodings have either an integer bit that disagrees with the exponent or, in the last
  // row, a NaN's exponent and fraction. Each has to print as "nan" whatever its sign bit says.
  const long double values[] = {
      raw_value(0, x87::kIntegerBit | 5),      // pseudo-denormal
      raw_value(0, x87::kIntegerBit, true),    // pseudo-denormal, negative
      raw_value(0x3FFF, 0x4000000000000000),   // unnormal
      raw_value(0x7FFF, 0),                    // pseudo-infinity
      raw_value(0x7FFF, 0x4000000000000000),   // pseudo-NaN
      raw_value(0x7FFF, x87::kIntegerBit | 1), // signalling NaN
  };
  for (const long double x : values) {
    EXPECT_EQ(format("%Lf", x).text, "nan");
    // Three letters in a width of 10 leave seven spaces: '+' adds no sign and '0' no zeros.
    EXPECT_EQ(format("%+010LE", x).text, "       NAN");
  }
}
#endif

// A negative star width means '-' with the absolute value, and a negative star precision counts as
// no precision, so 'f' goes back to six digits and 'a' to its shortest form. In the last line the
// arguments are width 10, value and precision 1, which gives seven characters after three spaces.
TEST(PrintfSpecial, StarWidthAndPrecision) {
  EXPECT_EQ(format("%*Lf", -12, 0.0L).text, "0.000000    ");
  EXPECT_EQ(format("%0*Lf", -12, 0.0L).text, "0.000000    "); // '-' wins over '0'
  EXPECT_EQ(format("%*Lf", 12, 0.0L).text, "    0.000000");
  EXPECT_EQ(format("%.*Lf", -1, 0.0L).text, "0.000000");
  EXPECT_EQ(format("%.*La", -1, 0.0L).text, "0x0p+0");
  EXPECT_EQ(format("%.*Lf", 2, 0.0L).text, "0.00");
  EXPECT_EQ(format("%2$*1$.*3$Le", 10, 0.0L, 1).text, "   0.0e+00");
}

// Each text is longer than the 700-byte buffer that BufferChoice tests below, through the
// precision in the first line and the width in the others.
TEST(PrintfSpecial, LargeTextsTakeTheHeap) {
  EXPECT_EQ(format("%.1000Lf", 0.0L).text, "0." + std::string(1000, '0'));
  EXPECT_EQ(format("%800Lf", 0.0L).text, std::string(792, ' ') + "0.000000");
  EXPECT_EQ(format("%-800LA", 0.0L).text, "0X0P+0" + std::string(794, ' '));
}

// Directly: the buffer choice and the size failures.
struct one_directive {
  // No destructor is needed: one directive and its slots stay in the inline arrays, so the parse
  // leaves nothing to free.
  printf_directive_list d;
  printf_arg_table a;
  explicit one_directive(const char *fmt, long double x) {
    EXPECT_EQ(printf_parse(fmt, &d, &a), 0);
    // The value goes straight into the parsed slot, in place of being fetched from an argument
    // list, so that the printf_special functions can be called on their own.
    a.slots[d.items[0].value_slot].a.a_longdouble = x;
  }
};

TEST(PrintfSpecial, BufferChoice) {
  char buf[PRINTF_SPECIAL_BUFSIZE];
  size_t len = 0;
  {
    // 687 + 12 + 1 = 700 bytes: still the caller's buffer.
    one_directive o("%.687Lf", 0.0L);
    EXPECT_EQ(printf_special_wanted(&o.d.items[0], &o.a), 1);
    // The length is that of the text alone: "0." and 687 digits make 689, without the terminating
    // null.
    char *t = printf_special_format(&o.d.items[0], &o.a, buf, &len);
    EXPECT_EQ(t, buf);
    EXPECT_EQ(len, 689u);
  }
  {
    one_directive o("%.688Lf", 0.0L);
    // One more digit makes 688 + 12 + 1 = 701 bytes, which no longer fits, so the text comes from
    // malloc and the caller has to free it.
    char *t = printf_special_format(&o.d.items[0], &o.a, buf, &len);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, buf);
    EXPECT_EQ(len, 690u);
    EXPECT_EQ(t[len], '\0');
    free(t);
    // The failure is set up only after the successful call and its free, so it hits the second
    // call's allocation. That call has to return null and not fall back on the caller's buffer.
    alloc_fail::scope fail(1);
    errno = 0;
    EXPECT_EQ(printf_special_format(&o.d.items[0], &o.a, buf, &len), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  {
    // Precision and width sizes that overflow fail before any allocation.
    for (const char *fmt :
         {"%.18446744073709551604Lf", "%.99999999999999999999999Lf", "%18446744073709551615Lf"}) {
      // With a 64-bit size_t the first precision is SIZE_MAX - 11, so adding the 12 extra bytes
      // wraps to 0. The second is too long for size_t and is read as SIZE_MAX, and the third is
      // SIZE_MAX as a width, where one more byte already wraps.
      one_directive o(fmt, 0.0L);
      errno = 0;
      EXPECT_EQ(printf_special_format(&o.d.items[0], &o.a, buf, &len), nullptr) << fmt;
      EXPECT_EQ(errno, ENOMEM) << fmt;
    }
    // The engine refuses a written precision above INT_MAX first, as it
    // does for every directive.
    errno = 0;
    EXPECT_FALSE(format("%.99999999999999999999Lf", 0.0L).text.has_value());
    EXPECT_EQ(errno, EOVERFLOW);
  }
}

// Finite nonzero values, down to the smallest denormal, are left to the ordinary conversion. An
// unnormal is wanted because it prints as NaN.
TEST(PrintfSpecial, OnlyLongDoubleSpecialValues) {
  const struct {
    const char *fmt;
    long double x;
    int wanted;
  } cases[] = {
    {"%Lf", 0.0L, 1},
    {"%Lg", -0.0L, 1},
    {"%La", NAN, 1},
    {"%Lf", 1.0L, 0},
    {"%Le", LDBL_TRUE_MIN, 0},
#if PORTKIT_LONG_DOUBLE_X87
    {"%Lf", raw_value(0x3FFF, 1), 1}
#endif
  };
  for (const auto &c : cases) {
    one_directive o(c.fmt, c.x);
    EXPECT_EQ(printf_special_wanted(&o.d.items[0], &o.a), c.wanted) << c.fmt;
  }
  // A zero of type double is not wanted either: the test depends on the slot's kind, not just on
  // the value.
  printf_directive_list d;
  printf_arg_table a;
  ASSERT_EQ(printf_parse("%f", &d, &a), 0);
  a.slots[0].a.a_double = 0.0;
  EXPECT_EQ(printf_special_wanted(&d.items[0], &a), 0);
}

// The largest finite values are no special values in any rounding mode,
// though in a directed one LDBL_MAX + LDBL_MAX rounds back to LDBL_MAX: the
// text is glibc's, for every conversion, sign and mode.
TEST(PrintfSpecial, LargestFiniteValuesInEveryRoundingMode) {
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    for (const int sign : {1, -1})
      for (const char *conv : {"f", "F", "e", "E", "g", "G", "a", "A"}) {
        const long double lx = sign * LDBL_MAX;
        const double x = sign * DBL_MAX;
        const std::string lfmt = std::string("%.3L") + conv, fmt = std::string("%.3") + conv;
        // The mode is set once the values and formats are ready, and stays in force for our calls
        // and glibc's alike.
        ASSERT_EQ(fesetround(mode), 0);
        one_directive o(lfmt.c_str(), lx);
        const int wanted = printf_special_wanted(&o.d.items[0], &o.a);
        const auto lgot = format(lfmt.c_str(), lx), got = format(fmt.c_str(), x);
        const auto lwant = printf_test::glibc(lfmt.c_str(), lx);
        const auto want = printf_test::glibc(fmt.c_str(), x);
        // All results are stored by now, so rounding goes back to normal before the checks, and a
        // failure can't carry a directed mode into later tests.
        fesetround(FE_TONEAREST);
        EXPECT_EQ(wanted, 0) << lfmt << " in mode " << mode;
        EXPECT_EQ(lgot.text, lwant) << lfmt << " sign " << sign << " mode " << mode;
        EXPECT_EQ(got.text, want) << fmt << " sign " << sign << " mode " << mode;
      }
}

#if PORTKIT_LONG_DOUBLE_X87
TEST(PrintfSpecial, ExtendedPrecisionWhateverTheCallerSet) {
  const uint16_t saved = x87::control_word();
  // Precision control 0b10: 53-bit significands.
  const uint16_t shortened = static_cast<uint16_t>((saved & ~0x300) | 0x200);
  // The expression above clears both precision bits and sets the upper one. The word stays this
  // way through the format call, so the engine meets a caller with shortened precision.
  x87::set_control_word(shortened);
  volatile long double zero = 0.0L;
  const long double inf = 1.0L / zero;
  auto a = format("%Lf|%Le|%LG", -inf, 0.0L, static_cast<long double>(NAN));
  // The word is read before the test restores its own saved value; otherwise the last check would
  // see the test's work and not the engine's.
  const uint16_t after = x87::control_word();
  x87::set_control_word(saved);
  EXPECT_EQ(a.text, "-inf|0.000000e+00|NAN");
  EXPECT_EQ(after, shortened); // put back as the caller left it
}
#endif

// <build>/locale, where the build generates its locales.
std::string build_locale_dir() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink doesn't terminate the text, so the string below is built from the returned length.
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  // Each pass drops one path component, first the program's name and then its directory:
  // "/b/tests/t" becomes "/b/tests" and then "/b".
  for (int up = 0; up < 2; ++up) path.erase(path.rfind('/'));
  return path + "/locale";
}

TEST(PrintfSpecial, CommaRadixLocale) {
  const std::string dir = build_locale_dir();
  SKIP_WITHOUT_LOCALE(access((dir + "/de_DE.utf8/LC_NUMERIC").c_str(), R_OK) == 0,
                      "no comma-radix locale in " << dir
                                                  << " (the build generates it with localedef)");
  // LOCPATH has to be set before setlocale, which looks there for the locale's files.
  setenv("LOCPATH", dir.c_str(), 1);
  ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.utf8"), nullptr);
  // The comma has to appear even when '#' alone asks for the radix, as in "0,e+00". The plain
  // double at the end shows that the ordinary conversion uses the same radix.
  auto comma = format("%.2Lf|%#.0Le|%#Lg|%.1La|%.2f", 0.0L, 0.0L, 0.0L, 0.0L, 1.5);
  setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(comma.text, "0,00|0,e+00|0,00000|0x0,0p+0|1,50");
}

TEST(Isnanl, Classification) {
  volatile long double zero = 0.0L;
  // Infinities are not NaNs, but on x87 an infinity without its integer bit is reported as one,
  // like the other invalid encodings. The pairs around exponents 0 and 1 show the rule: the
  // integer bit must be clear at 0 and set from 1 up.
  const struct {
    long double x;
    int nan;
  } cases[] = {
    {0.0L, 0},
    {-0.0L, 0},
    {1.0L, 0},
    {-LDBL_MAX, 0},
    {LDBL_TRUE_MIN, 0}, // a true denormal
    {1.0L / zero, 0},
    {-1.0L / zero, 0},
    {NAN, 1},
    {-static_cast<long double>(NAN), 1},
#if PORTKIT_LONG_DOUBLE_X87
    {raw_value(0, x87::kIntegerBit), 1}, // pseudo-denormal
    {raw_value(0, 1), 0},                // denormal
    {raw_value(1, x87::kIntegerBit), 0}, // smallest normal
    {raw_value(1, 0), 1},                // unnormal
    {raw_value(0x7FFE, x87::kIntegerBit >> 1), 1},
    {raw_value(0x7FFF, 0), 1},                                      // pseudo-infinity
    {raw_value(0x7FFF, 1), 1},                                      // pseudo-NaN
    {raw_value(0x7FFF, x87::kIntegerBit | 1), 1},                   // signalling
    {raw_value(0x7FFF, x87::kIntegerBit | (uint64_t{1} << 62)), 1}, // quiet
    {raw_value(0x7FFF, x87::kIntegerBit, true), 0},                 // -infinity
#endif
  };
  // The failure message gives the row's index; the number of rows depends on the x87 block above.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(rpl_isnanl(cases[i].x), cases[i].nan) << i;
}

#if PORTKIT_LONG_DOUBLE_X87
TEST(X87, FieldsRoundTrip) {
  // The exponent is biased by 0x3FFF, so 2.0, which is 1.0 times 2 to the power 1, has 0x4000, and
  // its significand is the integer bit alone.
  const x87::fields f = x87::decompose(-2.0L);
  EXPECT_TRUE(f.negative);
  EXPECT_EQ(f.exponent, 0x4000);
  EXPECT_EQ(f.significand, x87::kIntegerBit);
  EXPECT_EQ(x87::compose(f), -2.0L);
  // 999.95 lies between 512 and 1024, so its exponent is 0x3FFF + 9 = 0x4008. The repeating C
  // digits are rounded up to a final D.
  const x87::fields g = x87::decompose(999.95L);
  EXPECT_EQ(g.exponent, 0x4008);
  EXPECT_EQ(g.significand, 0xF9FCCCCCCCCCCCCDu);
}
#endif

} // namespace
