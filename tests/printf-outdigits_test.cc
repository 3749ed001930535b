// vasnprintf: the 'I' flag (the locale's output digits) against glibc's
// snprintf, in locales whose digits are not ASCII: Persian, whose '.' and
// ',' are mapped for output too, and Devanagari, whose are not.
#include <portkit/vasnprintf.h>

#include <gtest/gtest.h>
#include <errno.h>
#include <float.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "printf-test-util.h"
#include "support/alloc-fail.h"
#include "support/locale-scope.h"

namespace {

using printf_test::format;
using printf_test::glibc;

using printf_test::rng;

constexpr const char *kLocales[] = {"fa_IR.utf8", "hi_IN.utf8", "C", "de_DE.utf8"};

// A directive with the 'I' flag among random others (glibc reads flags
// only before the width), a width, a precision, MODIFIER and one of CONVS;
// POSITIONAL puts "1$" first, which the full pass reads.
std::string directive(rng &r, const char *modifier, const char *convs, bool positional) {
  std::string d = positional ? "%1$" : "%";
  std::string flags = "I";
  for (const char f : {'-', '+', ' ', '#', '0', '\''})
    if (r.below(4) == 0) flags.insert(r.below(static_cast<unsigned>(flags.size() + 1)), 1, f);
  d += flags;
  if (r.below(2) == 0) d += std::to_string(r.below(30));
  switch (r.below(5)) {
  case 0: break;
  case 1: d += "."; break;
  default: d += "." + std::to_string(r.below(25)); break;
  }
  d += modifier;
  d += convs[r.below(static_cast<unsigned>(strlen(convs)))];
  return d;
}

double random_double(rng &r) {
  switch (r.below(3)) {
  case 0: {
    const uint64_t bits = r.next();
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
  }
  case 1: return static_cast<double>(static_cast<int64_t>(r.next()) >> r.below(63)) / 1024.0;
  default: return static_cast<double>(r.below(2000000)) / 1000.0 - 1000.0;
  }
}

// Integers, doubles and long doubles of every kind, in both passes.
TEST(PrintfOutdigits, RandomDirectivesAgreeWithGlibc) {
  rng r{0x9E3779B97F4A7C15u};
  size_t differences = 0, compared = 0;
  for (const char *loc : kLocales) {
    if (!set_locale(loc)) {
      missing_locale(loc);
      continue;
    }
    for (int i = 0; i < 3000; ++i) {
      const bool positional = r.below(4) == 0;
      std::string d;
      std::optional<std::string> got, want;
      switch (r.below(4)) {
      case 0: {
        d = directive(r, "", "diuxXo", positional);
        const int v = static_cast<int>(r.next() >> r.below(64));
        got = format(d.c_str(), v).text;
        want = glibc(d.c_str(), v);
        break;
      }
      case 1: {
        d = directive(r, "ll", "diu", positional);
        const long long v = static_cast<long long>(r.next()) >> r.below(64);
        got = format(d.c_str(), v).text;
        want = glibc(d.c_str(), v);
        break;
      }
      case 2: {
        d = directive(r, "", "fFeEgGaA", positional);
        const double v = random_double(r);
        got = format(d.c_str(), v).text;
        want = glibc(d.c_str(), v);
        break;
      }
      default: {
        d = directive(r, "L", "fFeEgGaA", positional);
        const long double v = r.below(8) == 0 ? 0.0L : static_cast<long double>(random_double(r));
        got = format(d.c_str(), v).text;
        want = glibc(d.c_str(), v);
        break;
      }
      }
      ++compared;
      if (got != want && ++differences <= 20)
        ADD_FAILURE() << d << " in " << loc << ": ours [" << got.value_or("<failed>") << "] glibc ["
                      << want.value_or("<failed>") << "]";
    }
  }
  setlocale(LC_ALL, "C");
  EXPECT_EQ(differences, 0u) << "of " << compared;
}

// The cases that show each rule at a glance: bytes against characters,
// ASCII padding, the conversions that keep ASCII, '*' arguments.
TEST(PrintfOutdigits, RulesAgreeWithGlibc) {
  if (!set_locale("fa_IR.utf8")) {
    missing_locale("fa_IR.utf8");
    return;
  }
  // Integers take 1234 and 8 after the star, doubles D.
  const struct {
    const char *fmt;
    int star;
    bool floating;
    double d;
  } cases[] = {{"%I*d|", 8, false, 0},     {"%-I*d|", -9, false, 0},   {"%I0*d", 8, false, 0},
               {"%I.*d", 5, false, 0},     {"%'I*d", 12, false, 0},    {"%I.*d", 0, false, 0},
               {"%I*x|%Io", 6, false, 0},  {"%I*.2f|", 12, true, 2.5}, {"%I0*f", 12, true, 2.5},
               {"%'I*f", 20, true, 1e6},   {"%I#.*g", 0, true, 3.0},   {"%I*a", 12, true, 1.0},
               {"%-I*e|", -14, true, -0.0}};
  for (const auto &c : cases) {
    const auto got =
        c.floating ? format(c.fmt, c.star, c.d).text : format(c.fmt, c.star, 1234, 8).text;
    const auto want = c.floating ? glibc(c.fmt, c.star, c.d) : glibc(c.fmt, c.star, 1234, 8);
    EXPECT_EQ(got, want) << c.fmt;
  }
  // The other conversions take the flag and ignore it; so does a long
  // double's NaN and infinity.
  EXPECT_EQ(format("%Is|%Ic|%Ip|%Ils|%Ilc|%I5%|%ILf", "s1", '2', nullptr, L"w3", L'4',
                   static_cast<long double>(INFINITY))
                .text,
            glibc("%Is|%Ic|%Ip|%Ils|%Ilc|%I5%|%ILf", "s1", '2', nullptr, L"w3", L'4',
                  static_cast<long double>(INFINITY)));
  EXPECT_EQ(format("%Id|%I.1f", 1, 1.5).text, "\u06f1|\u06f1\u066b\u06f5");
  setlocale(LC_ALL, "C");
}

// A long text in the locale's digits is built on the heap: every
// allocation failing in turn gives ENOMEM and leaves nothing behind.
TEST(PrintfOutdigits, AllocationFailureSweep) {
  if (!set_locale("fa_IR.utf8")) {
    missing_locale("fa_IR.utf8");
    return;
  }
  const std::string want = *glibc("%I.300f|%'I.200Lf|%I300d", DBL_MAX, 1e100L, 7);
  const long points = alloc_fail::sweep([&] {
    const printf_test::result r = format("%I.300f|%'I.200Lf|%I300d", DBL_MAX, 1e100L, 7);
    if (!r.text) {
      EXPECT_EQ(r.err, ENOMEM);
      return;
    }
    EXPECT_EQ(r.text, want);
  });
  EXPECT_GE(points, 2);
  setlocale(LC_ALL, "C");
}

} // namespace
