#include <portkit/memcasecmp.h>

#include <gtest/gtest.h>
#include <locale.h>

namespace {

TEST(Memcasecmp, FoldsCaseAndReturnsTheFoldedDifference) {
  EXPECT_EQ(memcasecmp("Foo", "fOO", 3), 0);
  EXPECT_EQ(memcasecmp("abc", "ABD", 3), 'C' - 'D');
  EXPECT_EQ(memcasecmp("z", "A", 1), 'Z' - 'A');
  // Folding is to upper case: '_' (95) lies after 'Z' (90).
  EXPECT_GT(memcasecmp("_", "a", 1), 0);
  // Bytes compare unsigned, NUL bytes included.
  EXPECT_EQ(memcasecmp("\xff", "\x01", 1), 0xff - 1);
  EXPECT_LT(memcasecmp("a\0b", "a\0c", 3), 0);
  EXPECT_EQ(memcasecmp("a\0b", "A\0B", 3), 0);
  EXPECT_EQ(memcasecmp("differ", "DIFFER", 0), 0);
}

TEST(Memcasecmp, UsesTheLocalesTable) {
  // In a UTF-8 locale the single bytes above 127 are not characters and
  // are not folded; ASCII still is.
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(memcasecmp("Foo", "fOO", 3), 0);
  EXPECT_NE(memcasecmp("\xe9", "\xc9", 1), 0);
  setlocale(LC_ALL, "C");
}

} // namespace
