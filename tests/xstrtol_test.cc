// The four members of the xstrtol family over one table of cases, plus the
// cases that depend on each member's range and sign rule.
#include <portkit/xstrtoimax.h>
#include <portkit/internal/numeric/xstrtol-template.h>
#include <portkit/xstrtol.h>
#include <portkit/xstrtoul.h>
#include <portkit/xstrtoumax.h>

#include <gtest/gtest.h>

#include "support/wide-int.h"

#include <errno.h>
#include <stdint.h>

#include <inttypes.h>
#include <limits.h>
#include <stdlib.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Wide enough for every value of the four types and one beyond each limit.
using i128 = portkit_test::wide_int;

std::string dec(i128 v) { return to_string(v); }

// What one call did, in a form shared by the four types.
struct outcome {
  strtol_error code;
  bool stored;   // *val was written
  i128 value;    // *val afterwards (the sentinel when not stored)
  ptrdiff_t end; // *ptr - s afterwards, or -1 when *ptr was not written
};

constexpr int kSentinel = 4242;

template <class T, strtol_error (*F)(const char *, char **, int, T *, const char *)>
outcome call(const char *s, int base, const char *suffixes) {
  T v = kSentinel;
  char *const untouched = reinterpret_cast<char *>(&v); // never a position in S
  char *end = untouched;
  const strtol_error code = F(s, &end, base, &v, suffixes);
  // A second call without an end pointer must agree on code and value.
  T v2 = kSentinel;
  EXPECT_EQ(F(s, nullptr, base, &v2, suffixes), code) << s;
  EXPECT_EQ(v2, v) << s;
  return {code, v != T(kSentinel), i128(v), end == untouched ? -1 : end - s};
}

struct member {
  const char *name;
  bool is_signed;
  i128 min, max;
  outcome (*run)(const char *, int, const char *);
};

template <class T> constexpr i128 lo = std::numeric_limits<T>::min();
template <class T> constexpr i128 hi = std::numeric_limits<T>::max();

const member kMembers[] = {
    {"xstrtol", true, lo<long>, hi<long>, call<long, xstrtol>},
    {"xstrtoimax", true, lo<intmax_t>, hi<intmax_t>, call<intmax_t, xstrtoimax>},
    {"xstrtoul", false, 0, hi<unsigned long>, call<unsigned long, xstrtoul>},
    {"xstrtoumax", false, 0, hi<uintmax_t>, call<uintmax_t, xstrtoumax>},
};

constexpr const char *kSuffixes = "bckMw0";

enum applies { all, signed_only, unsigned_only };

struct row {
  const char *input;
  const char *suffixes;
  strtol_error code;
  i128 value;    // when stored
  ptrdiff_t end; // -1: not written
  applies to = all;
  int base = 0;
};

constexpr i128 kNotStored = kSentinel;

const row kRows[] = {
    // Each suffix letter and two-letter form.
    {"1k", kSuffixes, XSTRTOL_OK, 1024, 2},
    {"1kB", kSuffixes, XSTRTOL_OK, 1000, 3},
    {"1kiB", kSuffixes, XSTRTOL_OK, 1024, 4},
    {"1kD", kSuffixes, XSTRTOL_OK, 1000, 3},
    {"1M", kSuffixes, XSTRTOL_OK, 1048576, 2},
    {"3MB", kSuffixes, XSTRTOL_OK, 3000000, 3},
    {"3MiB", kSuffixes, XSTRTOL_OK, 3145728, 4},
    {"1b", kSuffixes, XSTRTOL_OK, 512, 2},
    {"7c", kSuffixes, XSTRTOL_OK, 7, 2},
    {"1w", kSuffixes, XSTRTOL_OK, 2, 2},
    {"1bB", kSuffixes, XSTRTOL_OK, 512, 3}, // the fixed multipliers ignore the base
    {"1B", "B", XSTRTOL_OK, 1024, 2},
    {"1BD", "B0", XSTRTOL_OK, 1024, 3},
    {"1G", "G", XSTRTOL_OK, i128(1) << 30, 2},
    {"1g", "g", XSTRTOL_OK, i128(1) << 30, 2},
    {"1T", "T", XSTRTOL_OK, i128(1) << 40, 2},
    {"1t", "t", XSTRTOL_OK, i128(1) << 40, 2},
    {"1P", "P", XSTRTOL_OK, i128(1) << 50, 2},
    {"1E", "E", XSTRTOL_OK, i128(1) << 60, 2},
    {"1K", "K", XSTRTOL_OK, 1024, 2},
    {"1m", "m", XSTRTOL_OK, 1048576, 2},
    {"2PB", "P0", XSTRTOL_OK, 2000000000000000, 3},
    // Without '0' the second letter is not part of the suffix.
    {"1kB", "kB", XSTRTOL_INVALID_SUFFIX, 1024, 2},
    {"1kiB", "k", XSTRTOL_INVALID_SUFFIX, 1024, 2},
    // An "i" without its "B" stays behind.
    {"1ki", kSuffixes, XSTRTOL_INVALID_SUFFIX, 1024, 2},
    {"1kx", kSuffixes, XSTRTOL_INVALID_SUFFIX, 1024, 2},
    {"1kBx", kSuffixes, XSTRTOL_INVALID_SUFFIX, 1000, 3},
    // A letter the caller did not list.
    {"1K", kSuffixes, XSTRTOL_INVALID_SUFFIX, 1, 1},
    {"1G", kSuffixes, XSTRTOL_INVALID_SUFFIX, 1, 1},
    {"5 ", kSuffixes, XSTRTOL_INVALID_SUFFIX, 5, 1},
    // Listed, but standing for no multiplier: unscaled, end at the letter.
    {"3Q", "Q", XSTRTOL_INVALID_SUFFIX, 3, 1},
    {"Q", "Q", XSTRTOL_INVALID_SUFFIX, 1, 0},
    // A bare suffix is one unit of it.
    {"k", kSuffixes, XSTRTOL_OK, 1024, 1},
    {"MB", kSuffixes, XSTRTOL_OK, 1000000, 2},
    {"kx", kSuffixes, XSTRTOL_INVALID_SUFFIX, 1024, 1},
    {"k", nullptr, XSTRTOL_INVALID, kNotStored, 0},
    {"K", kSuffixes, XSTRTOL_INVALID, kNotStored, 0},
    // No number.
    {"", kSuffixes, XSTRTOL_INVALID, kNotStored, 0},
    {"", nullptr, XSTRTOL_INVALID, kNotStored, 0},
    {"x", kSuffixes, XSTRTOL_INVALID, kNotStored, 0},
    {"+", kSuffixes, XSTRTOL_INVALID, kNotStored, 0},
    {" k", kSuffixes, XSTRTOL_INVALID, kNotStored, 0}, // white space, then no digits
    // Without a suffix list, the rest is not examined.
    {"12xyz", nullptr, XSTRTOL_OK, 12, 2},
    {"12k", nullptr, XSTRTOL_OK, 12, 2},
    {"12", "", XSTRTOL_OK, 12, 2},
    {"12k", "", XSTRTOL_INVALID_SUFFIX, 12, 2},
    // The C library's base detection and explicit bases.
    {"0x10", kSuffixes, XSTRTOL_OK, 16, 4},
    {"010", kSuffixes, XSTRTOL_OK, 8, 3},
    {"0x1b", kSuffixes, XSTRTOL_OK, 27, 4}, // a hex digit, not the suffix
    {"10", nullptr, XSTRTOL_OK, 10, 2, all, 10},
    {"zz", nullptr, XSTRTOL_OK, 1295, 2, all, 36},
    {"101k", kSuffixes, XSTRTOL_OK, 5 * 1024, 4, all, 2},
    {" \t+12k", kSuffixes, XSTRTOL_OK, 12 * 1024, 6},
    // Base 1 passes the range check, but no conversion exists for it.
    {"12", kSuffixes, XSTRTOL_INVALID, kNotStored, 0, all, 1},
    {"1", nullptr, XSTRTOL_INVALID, kNotStored, 0, all, 1},
    {"k", kSuffixes, XSTRTOL_INVALID, kNotStored, 0, all, 1},
    // The sign rule.
    {"-1", kSuffixes, XSTRTOL_OK, -1, 2, signed_only},
    {"-1k", kSuffixes, XSTRTOL_OK, -1024, 3, signed_only},
    {"-1MB", kSuffixes, XSTRTOL_OK, -1000000, 4, signed_only},
    {"-1", kSuffixes, XSTRTOL_INVALID, kNotStored, -1, unsigned_only},
    {" -1", kSuffixes, XSTRTOL_INVALID, kNotStored, -1, unsigned_only},
    {"\n\t -0", nullptr, XSTRTOL_INVALID, kNotStored, -1, unsigned_only},
    {"-x", kSuffixes, XSTRTOL_INVALID, kNotStored, -1, unsigned_only},
};

// What a member returns for a stored value of the table: the value, or,
// where the member's type is too narrow for it (long where it has 32 bits),
// the limit it saturates to, with the overflow added to the code.
struct clamped {
  strtol_error code;
  i128 value;
};
clamped clamp(const member &m, strtol_error code, i128 value) {
  if (value > m.max) return {strtol_error(code | XSTRTOL_OVERFLOW), m.max};
  if (value < m.min) return {strtol_error(code | XSTRTOL_OVERFLOW), m.min};
  return {code, value};
}

const char *applies_name(applies a) {
  return a == all ? "all" : a == signed_only ? "signed" : "unsigned";
}

TEST(Xstrtol, TableOverAllMembers) {
  for (const member &m : kMembers) {
    for (const row &r : kRows) {
      if ((r.to == signed_only && !m.is_signed) || (r.to == unsigned_only && m.is_signed)) continue;
      SCOPED_TRACE(std::string(m.name) + "(\"" + r.input + "\", base " + std::to_string(r.base) +
                   ", suffixes " + (r.suffixes ? r.suffixes : "null") + ") " + applies_name(r.to));
      const outcome o = m.run(r.input, r.base, r.suffixes);
      const clamped want = clamp(m, r.code, r.value);
      EXPECT_EQ(o.code, want.code);
      EXPECT_EQ(o.stored, r.value != kNotStored);
      EXPECT_EQ(dec(o.value), dec(want.value));
      EXPECT_EQ(o.end, r.end);
    }
  }
}

// Cases built from each member's own limits.
TEST(Xstrtol, RangeAndScaledOverflowSaturate) {
  for (const member &m : kMembers) {
    SCOPED_TRACE(m.name);
    struct range_case {
      std::string input;
      strtol_error code;
      i128 value;
      size_t end_from_back; // characters left after the end pointer
    };
    const std::string max = dec(m.max), over = dec(m.max + 1);
    std::vector<range_case> cases = {
        {max, XSTRTOL_OK, m.max, 0},
        {over, XSTRTOL_OVERFLOW, m.max, 0},
        {over + "0000", XSTRTOL_OVERFLOW, m.max, 0},
        // The digits fit, the product does not.
        {dec(m.max / 1024) + "k", XSTRTOL_OK, m.max / 1024 * 1024, 0},
        {dec(m.max / 1024 + 1) + "k", XSTRTOL_OVERFLOW, m.max, 0},
        {dec(m.max / 1000 + 1) + "kB", XSTRTOL_OVERFLOW, m.max, 0},
        // The second step of a power overflows, and the first already does.
        {dec(m.max / 1048576 + 1) + "M", XSTRTOL_OVERFLOW, m.max, 0},
        {dec(m.max / 1024 + 1) + "M", XSTRTOL_OVERFLOW, m.max, 0},
        {dec(m.max / 512 + 1) + "b", XSTRTOL_OVERFLOW, m.max, 0},
        {dec(m.max / 2 + 1) + "w", XSTRTOL_OVERFLOW, m.max, 0},
        {max + "c", XSTRTOL_OK, m.max, 0},
        // Overflow and a bad suffix together.
        {over + "K", XSTRTOL_INVALID_SUFFIX_OVERFLOW, m.max, 1},
        {dec(m.max / 1024 + 1) + "kx", XSTRTOL_INVALID_SUFFIX_OVERFLOW, m.max, 1},
        {over + "kq", XSTRTOL_INVALID_SUFFIX_OVERFLOW, m.max, 1},
    };
    if (m.is_signed) {
      const std::string min = dec(m.min), under = dec(m.min - 1);
      cases.insert(cases.end(), {
                                    {min, XSTRTOL_OK, m.min, 0},
                                    {under, XSTRTOL_OVERFLOW, m.min, 0},
                                    {dec(m.min / 1024) + "k", XSTRTOL_OK, m.min, 0},
                                    {dec(m.min / 1024 - 1) + "k", XSTRTOL_OVERFLOW, m.min, 0},
                                    {dec(m.min / 1048576 - 1) + "M", XSTRTOL_OVERFLOW, m.min, 0},
                                    {dec(m.min / 1024 - 1) + "M", XSTRTOL_OVERFLOW, m.min, 0},
                                    {under + "K", XSTRTOL_INVALID_SUFFIX_OVERFLOW, m.min, 1},
                                });
    }
    for (const range_case &c : cases) {
      SCOPED_TRACE(c.input);
      const outcome o = m.run(c.input.c_str(), 0, kSuffixes);
      EXPECT_EQ(o.code, c.code);
      EXPECT_EQ(dec(o.value), dec(c.value));
      EXPECT_EQ(o.end, ptrdiff_t(c.input.size() - c.end_from_back));
    }
  }
}

TEST(Xstrtol, ErrnoTellsRangeOverflowFromScaling) {
  long v;
  errno = EBADF;
  EXPECT_EQ(xstrtol("1k", nullptr, 0, &v, kSuffixes), XSTRTOL_OK);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(xstrtol("99999999999999999999", nullptr, 0, &v, kSuffixes), XSTRTOL_OVERFLOW);
  EXPECT_EQ(errno, ERANGE);
  // Digits that fit a long, times 1024 that does not.
  const std::string scaled = std::to_string(LONG_MAX / 1000) + "k";
  EXPECT_EQ(xstrtol(scaled.c_str(), nullptr, 0, &v, kSuffixes), XSTRTOL_OVERFLOW);
  EXPECT_EQ(errno, 0);
}

// The exact boundaries of the scaling step, for signed and unsigned types.
template <class T> void check_scale_boundaries() {
  using portkit::xstrtol_impl::bkm_scale;
  using portkit::xstrtol_impl::bkm_scale_by_power;
  constexpr T max = std::numeric_limits<T>::max(), min = std::numeric_limits<T>::min();
  T x = max;
  EXPECT_EQ(bkm_scale(&x, 1), 0);
  EXPECT_EQ(x, max);
  x = min;
  EXPECT_EQ(bkm_scale(&x, 1), 0);
  EXPECT_EQ(x, min);
  for (int m : {2, 512, 1000, 1024}) {
    SCOPED_TRACE(m);
    const T tm = T(m);
    x = max / tm;
    EXPECT_EQ(bkm_scale(&x, m), 0);
    EXPECT_EQ(x, T(max / tm * tm));
    x = max / tm + 1;
    EXPECT_EQ(bkm_scale(&x, m), 1);
    EXPECT_EQ(x, max);
    if constexpr (std::is_signed_v<T>) {
      x = min / tm;
      EXPECT_EQ(bkm_scale(&x, m), 0);
      EXPECT_EQ(x, T(min / tm * tm));
      x = min / tm - 1;
      EXPECT_EQ(bkm_scale(&x, m), 1);
      EXPECT_EQ(x, min);
    }
  }
  x = 3;
  EXPECT_EQ(bkm_scale_by_power(&x, 1000, 0), 0);
  EXPECT_EQ(x, T(3));
  EXPECT_EQ(bkm_scale_by_power(&x, 1000, 2), 0);
  EXPECT_EQ(x, T(3000000));
  // Saturated in the first of eight steps: stays at the limit, still reported.
  x = max / 2;
  EXPECT_EQ(bkm_scale_by_power(&x, 1024, 8), 1);
  EXPECT_EQ(x, max);
  x = 0;
  EXPECT_EQ(bkm_scale_by_power(&x, 1024, 8), 0);
  EXPECT_EQ(x, T(0));
}

TEST(Xstrtol, ScaleBoundaries) {
  check_scale_boundaries<long>();
  check_scale_boundaries<unsigned long>();
  check_scale_boundaries<int>();
  check_scale_boundaries<unsigned>();
}

TEST(Xstrtol, HighPowersSaturateEveryType) {
  for (const member &m : kMembers) {
    SCOPED_TRACE(m.name);
    for (const char *s : {"1Z", "1Y", "16E"}) {
      const outcome o = m.run(s, 0, "EZY");
      EXPECT_EQ(o.code, XSTRTOL_OVERFLOW) << s;
      EXPECT_EQ(dec(o.value), dec(m.max)) << s;
    }
    const outcome o = m.run("7E", 0, "EZY");
    const clamped want = clamp(m, XSTRTOL_OK, i128(7) << 60);
    EXPECT_EQ(o.code, want.code);
    EXPECT_EQ(dec(o.value), dec(want.value));
  }
}

using XstrtolDeathTest = ::testing::Test;

TEST_F(XstrtolDeathTest, BaseOutsideRangeRaisesTheAssertion) {
  long l;
  intmax_t im;
  unsigned long ul;
  uintmax_t um;
  // The C library's report: "lib/xstrtol:LINE: FUNCTION: Assertion `EXPR' failed."
  const auto report = [](const char *function) {
    return std::string("lib/xstrtol:[0-9]+: ") + function +
           ": Assertion `0 <= strtol_base && strtol_base <= 36' failed";
  };
  EXPECT_DEATH(xstrtol("1", nullptr, 37, &l, nullptr), report("xstrtol"));
  EXPECT_DEATH(xstrtoimax("1", nullptr, 37, &im, nullptr), report("xstrtoimax"));
  EXPECT_DEATH(xstrtoul("1", nullptr, 37, &ul, nullptr), report("xstrtoul"));
  EXPECT_DEATH(xstrtoumax("1", nullptr, 37, &um, nullptr), report("xstrtoumax"));
  EXPECT_DEATH(xstrtol("1", nullptr, -1, &l, "k"), report("xstrtol"));
  // Checked before anything else, even the sign rule.
  EXPECT_DEATH(xstrtoul("-1", nullptr, 1000, &ul, nullptr), report("xstrtoul"));
}

// ---- The digit loop against the C library ----

// Digit strings around every length where the loop changes step (19 and 20
// digits, the edges of both ranges), with leading zeros, then something
// after the digits; and strings that start otherwise (blanks, signs, "0x",
// letters), which the library must still take.
std::string generated_number(std::mt19937_64 &gen) {
  static const char *const kEdges[] = {"18446744073709551615",
                                       "18446744073709551616",
                                       "9223372036854775807",
                                       "9223372036854775808",
                                       "99999999999999999999",
                                       "10000000000000000000",
                                       "0000000000000000000000018446744073709551615",
                                       "4294967295",
                                       "4294967296",
                                       "2147483647",
                                       "2147483648"};
  static const char *const kHeads[] = {" ", "\t\n", "+", "-", "0x", "0X1f", "x", "", ""};
  static const char *const kTails[] = {"", "", "k", "MiB", "kB", " ", "x", ".5", "e3", "\xff"};
  std::string s;
  if (gen() % 8 == 0) s += kHeads[gen() % std::size(kHeads)];
  if (gen() % 6 == 0) {
    s += kEdges[gen() % std::size(kEdges)];
  } else {
    const int zeros = gen() % 5 == 0 ? int(gen() % 4) : 0;
    s.append(size_t(zeros), '0');
    const int digits = 1 + int(gen() % 24);
    for (int k = 0; k < digits; ++k) s += char('0' + gen() % 10);
  }
  s += kTails[gen() % std::size(kTails)];
  return s;
}

// Where the digit loop is taken it gives the library's value, end pointer
// and errno; and the whole conversion, with the loop or with the library
// alone, gives the same result code, value, end pointer and errno for every
// input, suffix list and base.
template <class T, T (*Library)(const char *, char **, int)> void digit_loop_matches_library() {
  namespace impl = portkit::xstrtol_impl;
  std::mt19937_64 gen(sizeof(T) * 2 + std::is_signed_v<T>);
  for (int round = 0; round < 100000; ++round) {
    const std::string text = generated_number(gen);
    const char *s = text.c_str();
    if (unsigned(static_cast<unsigned char>(s[0])) - '0' <= 9u) {
      char *lib_end, *own_end;
      errno = 0;
      const T want = Library(s, &lib_end, 10);
      const int want_errno = errno;
      T got;
      const int got_errno = impl::decimal_digits<T>(s, &own_end, &got);
      ASSERT_EQ(got, want) << '"' << text << '"';
      ASSERT_EQ(own_end, lib_end) << '"' << text << '"';
      ASSERT_EQ(got_errno, want_errno) << '"' << text << '"';
    }
    const int base = gen() % 4 == 0 ? int(gen() % 37) : gen() % 2 ? 10 : 0;
    if (base == 1) continue;
    const char *suffixes = gen() % 2 ? "bckMw0" : gen() % 2 ? nullptr : "";
    T fast = 7, slow = 7;
    char *fast_end = nullptr, *slow_end = nullptr;
    errno = EDOM;
    const strtol_error fast_rc =
        impl::convert<T, Library, true>("t", s, &fast_end, base, &fast, suffixes);
    const int fast_errno = errno;
    errno = EDOM;
    const strtol_error slow_rc =
        impl::convert<T, Library, false>("t", s, &slow_end, base, &slow, suffixes);
    const int slow_errno = errno;
    ASSERT_EQ(fast_rc, slow_rc) << '"' << text << "\" base " << base;
    ASSERT_EQ(fast, slow) << '"' << text << "\" base " << base;
    ASSERT_EQ(fast_end, slow_end) << '"' << text << "\" base " << base;
    ASSERT_EQ(fast_errno, slow_errno) << '"' << text << "\" base " << base;
  }
}

// The C library's conversions as a target with 32-bit long has them, for
// the strings the family hands them (never a '-' to the unsigned one).
template <class T> T narrow_conversion(const char *s, char **end, int base) {
  using limits = std::numeric_limits<T>;
  if constexpr (std::is_signed_v<T>) {
    const intmax_t v = strtoimax(s, end, base);
    if (v > limits::max() || v < limits::min()) errno = ERANGE;
    return v > limits::max() ? limits::max() : v < limits::min() ? limits::min() : T(v);
  } else {
    const uintmax_t v = strtoumax(s, end, base);
    if (v > limits::max()) errno = ERANGE;
    return v > limits::max() ? limits::max() : T(v);
  }
}

// The suffix letters' one-multiplication scaling gives what the steps of
// bkm_scale_by_power give, value and overflow, at and around every limit.
template <class T> void suffix_scaling_matches_steps() {
  namespace impl = portkit::xstrtol_impl;
  using limits = std::numeric_limits<T>;
  std::vector<T> values = {
      0, 1, 2, 3, 999, 1000, 1023, 1024, 1025, limits::max(), limits::max() - 1};
  if constexpr (std::is_signed_v<T>) {
    for (T v : {T(-1), T(-2), T(-1000), T(-1024), limits::min(), T(limits::min() + 1)})
      values.push_back(v);
  }
  for (int base : {1000, 1024}) {
    for (int power = 1; power <= 8; ++power) {
      // The largest magnitudes that still fit, and one beyond.
      T edge = limits::max();
      for (int i = 0; i < power; ++i) edge /= static_cast<T>(base);
      std::vector<T> cases = values;
      for (T v : {edge, T(edge - 1), T(edge + 1)}) {
        cases.push_back(v);
        if constexpr (std::is_signed_v<T>) cases.push_back(T(-v));
      }
      if constexpr (std::is_signed_v<T>) {
        T low = limits::min();
        for (int i = 0; i < power; ++i) low /= static_cast<T>(base);
        for (T v : {low, T(low - 1), T(low + 1)}) cases.push_back(v);
      }
      for (T v : cases) {
        T stepped = v, direct = v;
        const int want = impl::bkm_scale_by_power(&stepped, base, power);
        const int got = impl::scale_by_suffix(&direct, base, power);
        ASSERT_EQ(got, want) << v << " " << base << "^" << power;
        ASSERT_EQ(direct, stepped) << v << " " << base << "^" << power;
      }
    }
  }
}

TEST(Xstrtol, SuffixScalingMatchesTheSteps) {
  suffix_scaling_matches_steps<long>();
  suffix_scaling_matches_steps<unsigned long>();
  suffix_scaling_matches_steps<intmax_t>();
  suffix_scaling_matches_steps<uintmax_t>();
  suffix_scaling_matches_steps<int32_t>();
  suffix_scaling_matches_steps<uint32_t>();
}

TEST(Xstrtol, DigitLoopMatchesTheLibrary) {
  digit_loop_matches_library<long, strtol>();
  digit_loop_matches_library<unsigned long, strtoul>();
  digit_loop_matches_library<intmax_t, strtoimax>();
  digit_loop_matches_library<uintmax_t, strtoumax>();
  digit_loop_matches_library<int32_t, narrow_conversion<int32_t>>();
  digit_loop_matches_library<uint32_t, narrow_conversion<uint32_t>>();
}

} // namespace
