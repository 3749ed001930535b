#include <portkit/mbscasecmp.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "support/locale-scope.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// A heap copy of exactly strlen + 1 bytes, so that the address sanitizer
// sees any read past the terminator.
class Exact {
public:
  explicit Exact(const std::string &s) : p_(static_cast<char *>(malloc(s.size() + 1))) {
    memcpy(p_, s.c_str(), s.size() + 1);
  }
  ~Exact() { free(p_); }
  Exact(const Exact &) = delete;
  Exact &operator=(const Exact &) = delete;
  const char *get() const { return p_; }

private:
  char *p_;
};

int cmp(const std::string &a, const std::string &b) {
  Exact x(a), y(b);
  return mbscasecmp(x.get(), y.get());
}

struct Case {
  const char *a;
  const char *b;
  int sign;
};

void run_cases(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(sign(cmp(cases[i].a, cases[i].b)), cases[i].sign)
        << "\"" << cases[i].a << "\" vs \"" << cases[i].b << '"';
    EXPECT_EQ(sign(cmp(cases[i].b, cases[i].a)), -cases[i].sign)
        << "\"" << cases[i].b << "\" vs \"" << cases[i].a << '"';
  }
}

TEST(Mbscasecmp, SingleByteLocale) {
  Locale c("C");
  static const Case cases[] = {
      {"paragraph", "Paragraph", 0},
      {"paragrapH", "parAgRaph", 0},
      {"paragraph", "paraLyzed", -1},
      {"para", "paragraph", -1},
      {"", "", 0},
      {"", "a", -1},
      // No folding above ASCII in the C locale; bytes compare unsigned.
      {"\xc3\xb6", "\xc3\x96", 1},
      {"a", "\xff", -1},
      // Folding is to lower case: '[' lies between 'Z' and 'a'.
      {"[", "A", -1},
  };
  run_cases(cases, std::size(cases));
}

TEST(Mbscasecmp, Utf8) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  static const Case cases[] = {
      {"paragraph", "Paragraph", 0},
      {"paragraph", "paraLyzed", -1},
      {"para", "paragraph", -1},
      {"\xc3\xb6zg\xc3\xbcr", "\xc3\x96ZG\xc3\x9cR", 0},
      // Different byte counts: U+0130 (two bytes) folds to 'i' (one).
      {"turkish", "TURK\xc4\xb0SH", 0},
      {"\xc4\xb0", "j", -1},
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", 0},
      // Prefixes.
      {"\xc3\xa9", "\xc3\xa9t", -1},
      {"", "\xc3\xa9", -1},
  };
  run_cases(cases, std::size(cases));
}

TEST(Mbscasecmp, InvalidAndIncompleteSequences) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  static const Case cases[] = {
      // An invalid byte sorts after any valid character.
      {"a\xff", "ab", 1},
      {"a\xff", "a\xc3\xa9", 1},
      {"\x80", "\xf4\x8f\xbf\xbf", 1},
      // Two invalid bytes compare by value.
      {"\xfe", "\xff", -1},
      {"a\xff", "A\xff", 0},
      // An invalid byte followed by valid text: decoding goes on after it.
      {"\xff" "abc", "\xff" "ABC", 0},
      {"\xff" "abc", "\xff" "ABD", -1},
      // Cut short by the end of the string: the bytes compare one by one
      // as invalid characters, so the longer of two sorts after.
      {"x\xe6\x97", "X\xe6\x97", 0},
      {"x\xe6", "x\xe6\x97", -1},
      {"x\xe6\x97", "x\xe5", 1},
      {"x\xe5\x97", "x\xe6", -1},
      // Incomplete against valid and against an invalid byte.
      {"x\xe6\x97", "x\xe6\x97\xa5", 1},
      {"x\xc3", "x\xff", -1},
      // Invalid on both sides, then text.
      {"\xc3(\xc3", "\xc3(\xc3", 0},
      {"\xc3(", "\xc3)", -1},
  };
  run_cases(cases, std::size(cases));
}

TEST(Mbscasecmp, InvalidSequencesLeaveErrnoAlone) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  // The conversion reports an invalid sequence through errno; to the
  // comparison it is no error.
  errno = ENOENT;
  EXPECT_EQ(cmp("a\xff", "A\xff"), 0);
  EXPECT_GT(cmp("x\xc3", "x\xc3\xa9"), 0);
  EXPECT_EQ(errno, ENOENT);
}

TEST(Mbscasecmp, IncompleteSequenceEndsTheWalkAtTheTerminator) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  // Two equal strings that end inside a character: the walk must stop at
  // the terminating NUL. The copies are exactly sized, so a read beyond
  // them is caught.
  EXPECT_EQ(cmp("ab\xc3", "AB\xc3"), 0);
  EXPECT_EQ(cmp("\xe6\x97", "\xe6\x97"), 0);
  EXPECT_EQ(cmp("\xf0\x9f\x98", "\xf0\x9f\x98"), 0);
}

TEST(Mbscasecmp, SamePointerIsNotRead) {
  const long page = sysconf(_SC_PAGESIZE);
  void *p = mmap(nullptr, size_t(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  EXPECT_EQ(mbscasecmp(static_cast<char *>(p), static_cast<char *>(p)), 0);
  {
    Locale loc("C.UTF-8");
    EXPECT_EQ(mbscasecmp(static_cast<char *>(p), static_cast<char *>(p)), 0);
  }
  munmap(p, size_t(page));
}

// Random strings of valid, invalid and incomplete pieces in mixed case.
std::string random_text(std::mt19937 &gen) {
  static const char *const kPieces[] = {"a", "A", "z", "Z", "\xc3\xa9", "\xc3\x89", "\xc4\xb0",
                                        "i", "\xe6\x97\xa5", "\xff", "\xc3", "\xe6\x97", "@",
                                        "`", "\n", "$"};
  std::uniform_int_distribution<int> len(0, 6);
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::string s;
  for (int n = len(gen); n > 0; --n) s += kPieces[pick(gen)];
  return s;
}

TEST(Mbscasecmp, AntisymmetricAndReflexiveOnRandomText) {
  for (const char *name : {"C", "C.UTF-8"}) {
    Locale loc(name);
    if (!loc.ok()) continue;
    std::mt19937 gen(7);
    for (int trial = 0; trial < 20000; ++trial) {
      const std::string a = random_text(gen), b = random_text(gen);
      ASSERT_EQ(cmp(a, a), 0) << name << " \"" << a << '"';
      ASSERT_EQ(sign(cmp(a, b)), -sign(cmp(b, a)))
          << name << " \"" << a << "\" vs \"" << b << '"';
    }
  }
}

} // namespace
