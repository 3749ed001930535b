/*
 * Checks that strnlen1 counts the terminator when it lies within the bound, and otherwise returns
 * the bound itself.
 */
#include <portkit/strnlen1.h>

#include <gtest/gtest.h>

#include "support/guard-page.h"

namespace {

TEST(Strnlen1, LengthWithTerminatorOrTheBound) {
  EXPECT_EQ(strnlen1("", 5), 1u);
  EXPECT_EQ(strnlen1("abc", 5), 4u);
  EXPECT_EQ(strnlen1("abc", 4), 4u);
  EXPECT_EQ(strnlen1("abc", 3), 3u);
  EXPECT_EQ(strnlen1("abc", 1), 1u);
  EXPECT_EQ(strnlen1("a\0b", 3), 2u);
}

TEST(Strnlen1, ReadsNothingAtOrPastTheBound) {
  // Three bytes before an inaccessible page.
  const GuardedPages pages;
  // Only three bytes are placed, without a NUL, so reading a fourth would fault.
  const char *s = reinterpret_cast<const char *>(pages.place("xyz", 3));
  EXPECT_EQ(strnlen1(s, 3), 3u);
  // With bound 0, even the first byte is off limits.
  EXPECT_EQ(strnlen1(reinterpret_cast<const char *>(pages.end()), 0), 0u);
}

} // namespace
