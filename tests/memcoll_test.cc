#include <portkit/memcoll.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "support/locale-scope.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// memcoll on copies of A and B that each carry a guard byte after the
// array; checks that the guard is back after the call.
int coll(const std::string &a, const std::string &b) {
  std::string x = a + '#', y = b + '%';
  const int r = memcoll(x.data(), a.size(), y.data(), b.size());
  EXPECT_EQ(x, a + '#') << "first array or the byte after it changed";
  EXPECT_EQ(y, b + '%') << "second array or the byte after it changed";
  return r;
}

TEST(Memcoll, EmbeddedNulBytesDecide) {
  using namespace std::string_literals;
  struct {
    std::string a, b;
    int sign;
  } const cases[] = {
      {"x\0"s
       "1",
       "x\0"s
       "2",
       -1},
      {"x\0"s
       "2",
       "x\0"s
       "1",
       1},
      {"foo\0"s, "foob", -1},
      {"foo", "foo\0"s, -1},
      {"foo\0"s, "foo\0\0"s, -1},
      {"", "\0"s, -1},
      {"a\0b"s, "a\0b"s, 0},
      {"b", "a\0z"s, 1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(sign(coll(c.a, c.b)), c.sign) << c.a.size() << " vs " << c.b.size();
    EXPECT_EQ(sign(coll(c.b, c.a)), -c.sign);
    // memcoll0 on the same arrays with their terminators.
    const std::string a0 = c.a + '\0', b0 = c.b + '\0';
    EXPECT_EQ(sign(memcoll0(a0.data(), a0.size(), b0.data(), b0.size())), c.sign);
  }
}

TEST(Memcoll, IdenticalInputClearsErrnoAndSkipsTheWrite) {
  // The arrays are read-only here: identical input must not touch the
  // byte after them.
  static const char text[] = "same\0text";
  errno = EINVAL;
  EXPECT_EQ(memcoll0(text, sizeof text, text, sizeof text), 0);
  EXPECT_EQ(errno, 0);
  char a[] = "abc", b[] = "abc";
  errno = EINVAL;
  EXPECT_EQ(memcoll(a, 3, b, 3), 0);
  EXPECT_EQ(errno, 0);
  // A difference in the C locale: strcoll reports no error.
  errno = EINVAL;
  EXPECT_LT(memcoll(a, 2, b, 3), 0);
  EXPECT_EQ(errno, 0);
}

TEST(Memcoll, ArraysThatEndAtTheSameByte) {
  // Both guard bytes are one byte: it must come back as it was.
  char buf[] = "abcdeZ";
  EXPECT_NE(memcoll(buf, 5, buf + 2, 3), 0);
  EXPECT_STREQ(buf, "abcdeZ");
  char same[] = "abcdeZ";
  EXPECT_LT(memcoll(same, 3, same, 5), 0);
  EXPECT_STREQ(same, "abcdeZ");
}

TEST(Memcoll, CollatesByTheLocale) {
  // en_US.UTF-8, which the build generates when the system has none.
  SKIP_WITHOUT_LOCALE(set_locale("en_US.UTF-8"), "en_US.UTF-8 does not load");
  // By bytes 'B' < 'a'; by the locale's collation 'a' < 'B'.
  EXPECT_LT(coll("a", "B"), 0);
  EXPECT_GT(coll("B", "a"), 0);
  EXPECT_LT(coll(std::string("x\0a", 3), std::string("x\0B", 3)), 0);
  setlocale(LC_ALL, "C");
  EXPECT_GT(coll("a", "B"), 0);
}

} // namespace
