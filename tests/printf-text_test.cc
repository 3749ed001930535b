// vasnprintf: the widths of the 'j', 'z' and 't' modifiers, whichever
// pass reads them.
#include <portkit/vasnprintf.h>

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "printf-test-util.h"

namespace {

using printf_test::format;
using printf_test::glibc;

// Each value is followed by a string: a value read in the wrong width
// shifts every argument after it. The one pass takes the sequential
// formats; a position sends a format to the full pass.
TEST(PrintfWidths, JztTakeTheirTypesWidths) {
  const size_t z = SIZE_MAX;
  const intmax_t j = INTMAX_MIN;
  const ptrdiff_t t = PTRDIFF_MIN;
  const uintmax_t uj = UINTMAX_MAX;
  const std::string want_z = std::to_string(z) + " a";
  const std::string want_j = std::to_string(static_cast<long long>(j)) + " b";
  const std::string want_t = std::to_string(static_cast<long long>(t)) + " c";
  for (const char *fmt : {"%zu %s|%jd %s|%td %s", "%Zu %s|%jd %s|%td %s"}) {
    EXPECT_EQ(glibc(fmt, z, "a", j, "b", t, "c"), want_z + "|" + want_j + "|" + want_t);
    EXPECT_EQ(format(fmt, z, "a", j, "b", t, "c").text, want_z + "|" + want_j + "|" + want_t)
        << fmt;
  }
  EXPECT_EQ(format("%ju %s", uj, "b").text,
            std::to_string(static_cast<unsigned long long>(uj)) + " b");
  // With flags, widths and precisions: the directive reader's path.
  for (const char *fmt : {"%5zx|%-4jo|%+td|%s", "%.3zu|%#jx|% td|%s"})
    EXPECT_EQ(format(fmt, size_t{0xab}, j, t, "d").text, glibc(fmt, size_t{0xab}, j, t, "d"))
        << fmt;
  // The same values through the full pass, out of order.
  EXPECT_EQ(format("%2$jd %1$s|%4$zu %3$s|%6$td %5$s", "b", j, "a", z, "c", t).text,
            want_j + "|" + want_z + "|" + want_t);
  EXPECT_EQ(format("%*zu|%s", 3, size_t{7}, "e").text, "  7|e");
}

// A count is stored in the whole object its modifier names, no more.
TEST(PrintfWidths, CountsFillTheirTypes) {
  struct {
    intmax_t j = -1;
    size_t z = SIZE_MAX;
    ptrdiff_t t = -1;
    int guard = 42;
  } c;
  for (const char *fmt : {"ab%jn%zncd%tn%s", "ab%1$jn%2$zncd%3$tn%4$s"}) {
    c = {};
    EXPECT_EQ(format(fmt, &c.j, &c.z, &c.t, "e").text, "abcde") << fmt;
    EXPECT_EQ(c.j, 2) << fmt;
    EXPECT_EQ(c.z, 2u) << fmt;
    EXPECT_EQ(c.t, 4) << fmt;
    EXPECT_EQ(c.guard, 42) << fmt;
  }
}

} // namespace
