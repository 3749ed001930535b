/*
 * Tests filevercmp, a version-aware comparison of file names, against hand-written ordered chains
 * and a plain reimplementation in namespace model, and checks the properties a sort relies on. The
 * random tests share a fixture that rebuilds one pool of names before each test; its seed and
 * those of the later draws are fixed, so a failure repeats with the same standard library. Where
 * two comparisons are set side by side, sign() reduces them first, since their magnitudes may
 * differ. Unqualified calls reach the library, model:: calls the reimplementation.
 */
#include <portkit/filevercmp.h>

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Each chain is in strictly ascending order; every pair within it is
// checked both ways.
const std::vector<std::vector<const char *>> kChains = {
    {"", "a"},
    {"a", "a0", "b"},
    {"0", "00", "01", "9", "010", "10", "011"},
    {"0", "0a"},
    {"a~", "a"},
    {"a.b~", "a.b"},
    {"zz~", "zz", "zz.~1~", "zz.0"},
    {".", "..", ".0", ".A", ".a~", ".a", "0", "A", "a"},
    {".zz", "a"},
    {"a", "z", "#.b#"},
    // Suffixes do not disturb the version in front of them.
    {"foo-1.2.tar.gz", "foo-1.10.tar.gz", "foo-1.10.tar.gz.~1~", "foo-1.10.tar.gz.~2~"},
    {"foo-1.10.tar.bz2", "foo-1.10.tar.gz"},
    // A '.' followed by a digit is part of the version, not a suffix.
    {"foo.1", "foo.2", "foo.10"},
    // Letters in upper case sort before lower case; other bytes after both.
    {"aZ", "aa", "a-", "a\xff"},
    {"a~~", "a~", "a"},
};

TEST(Filevercmp, ChainsAreOrdered) {
  for (const auto &chain : kChains) {
    for (size_t i = 0; i < chain.size(); ++i) {
      for (size_t j = 0; j < chain.size(); ++j) {
        // The casts keep i - j from wrapping as size_t; i == j also demands exactly 0.
        EXPECT_EQ(sign(filevercmp(chain[i], chain[j])), sign(int(i) - int(j)))
            << '"' << chain[i] << "\" vs \"" << chain[j] << '"';
      }
    }
  }
}

TEST(Filevercmp, EqualValuesFallBackOnTheBytes) {
  // Equal numbers with different leading zeros differ, by strcmp.
  EXPECT_LT(filevercmp("a01", "a1"), 0);
  EXPECT_GT(filevercmp("a1", "a01"), 0);
  EXPECT_LT(filevercmp("v1.002", "v1.02"), 0);
}

// The comparison written out plainly, one step after another, to hold the
// library's faster walk to.
namespace model {

// Explicit ASCII ranges, unlike isdigit and isalpha, never consult the locale.
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool alpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Returns where the trailing suffix starts, or null, and leaves *p on the terminating NUL so the
// caller also learns the full length. In "foo-1.2.tar.gz" the dot at 5 is dropped because a digit
// follows, then the dot at 7 starts ".tar.gz" and the dot at 11 only extends it.
const char *match_suffix(const char **p) {
  const char *match = nullptr;
  bool after_dot = false;
  for (; **p != '\0'; ++*p) {
    const unsigned char c = static_cast<unsigned char>(**p);
    if (after_dot) {
      after_dot = false;
      // A second dot lands here too: it cancels the match and cannot start a new one, so "a..b"
      // has no suffix.
      if (!(alpha(c) || c == '~')) match = nullptr;
    } else if (c == '.') {
      after_dot = true;
      if (match == nullptr) match = *p;
    } else if (!(alpha(c) || digit(c) || c == '~')) {
      match = nullptr;
    }
  }
  return match;
}

// The end of a string weighs 0, like a digit, so '~' at -1 sorts "a~" before "a", while '-' at 45
// + 256 = 301 sorts after every letter.
int weight(unsigned char c) { return digit(c) ? 0 : alpha(c) ? c : c == '~' ? -1 : c + 256; }

int verrevcmp(const unsigned char *s1, size_t l1, const unsigned char *s2, size_t l2) {
  size_t i = 0, j = 0;
  while (i < l1 || j < l2) {
    // No non-digit weighs 0, so one facing a digit or the end always returns here. Both indexes
    // therefore advance only past a pair of non-digits and never run beyond the lengths.
    while ((i < l1 && !digit(s1[i])) || (j < l2 && !digit(s2[j]))) {
      const int w1 = i < l1 ? weight(s1[i]) : 0, w2 = j < l2 ? weight(s2[j]) : 0;
      if (w1 != w2) return w1 - w2;
      ++i, ++j;
    }
    while (i < l1 && s1[i] == '0') ++i;
    while (j < l2 && s2[j] == '0') ++j;
    // Digit runs are compared without conversion, so long ones cannot overflow. With zeros
    // skipped, the longer run is larger: "10" against "9" sets first to -8, but the leftover '0'
    // returns 1. Only runs of equal length are decided by first.
    int first = 0;
    for (; i < l1 && j < l2 && digit(s1[i]) && digit(s2[j]); ++i, ++j)
      if (first == 0) first = s1[i] - s2[j];
    if (i < l1 && digit(s1[i])) return 1;
    if (j < l2 && digit(s2[j])) return -1;
    if (first != 0) return first;
  }
  return 0;
}

int filevercmp(const char *a, const char *b) {
  const int r = strcmp(a, b);
  if (r == 0) return 0;
  if (*a == '\0') return -1;
  if (*b == '\0') return 1;
  if (strcmp(a, ".") == 0) return -1;
  if (strcmp(b, ".") == 0) return 1;
  if (strcmp(a, "..") == 0) return -1;
  if (strcmp(b, "..") == 0) return 1;
  if (*a == '.' && *b != '.') return -1;
  if (*a != '.' && *b == '.') return 1;
  // Either both names start with a dot here or neither does, so testing a is enough. Skipping it
  // also keeps the leading dot from being taken for the start of a suffix.
  if (*a == '.') ++a, ++b;
  const char *ae = a, *be = b;
  const char *as = match_suffix(&ae), *bs = match_suffix(&be);
  size_t al = size_t((as ? as : ae) - a), bl = size_t((bs ? bs : be) - b);
  // Equal stems let the suffixes decide: "foo-1.10.tar.bz2" and "foo-1.10.tar.gz" share the 8-byte
  // stem "foo-1.10", so the lengths grow to 16 and 15 and 'b' against 'g' settles it.
  if ((as || bs) && al == bl && memcmp(a, b, al) == 0) al = size_t(ae - a), bl = size_t(be - b);
  const int v = verrevcmp(reinterpret_cast<const unsigned char *>(a), al,
                          reinterpret_cast<const unsigned char *>(b), bl);
  // Falling back on strcmp leaves 0 to identical strings only.
  return v != 0 ? v : r;
}

} // namespace model

// Random names over the bytes that steer the comparison.
std::string random_name(std::mt19937 &gen) {
  // The repeated '.' and '0' are drawn twice as often. A brace list adds no terminating NUL, so
  // every index up to sizeof - 1 is a real choice.
  static constexpr char kAlphabet[] = {'.', '.', '~', '0', '0',    '1', '9', 'a',
                                       'b', 'Z', '-', '#', '\xff', 'g', 'z'};
  std::uniform_int_distribution<int> len(0, 9);
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 1);
  std::string s;
  for (int n = len(gen); n > 0; --n) s += kAlphabet[pick(gen)];
  return s;
}

class FilevercmpAlgebra : public ::testing::Test {
protected:
  void SetUp() override {
    std::mt19937 gen(20261224);
    for (int i = 0; i < 4000; ++i) names.push_back(random_name(gen));
    // Some exact duplicates and near relatives.
    for (int i = 0; i < 400; ++i) {
      names.push_back(names[size_t(i)]);
      // A name and its suffixed relatives often share a stem, which random pairs seldom do.
      names.push_back(names[size_t(i)] + ".~1~");
      names.push_back(names[size_t(i)] + ".tar.gz");
    }
  }
  std::vector<std::string> names;
};

TEST_F(FilevercmpAlgebra, AntisymmetricAndZeroOnlyWhenIdentical) {
  std::mt19937 gen(1);
  std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
  for (int trial = 0; trial < 200000; ++trial) {
    const std::string &a = names[pick(gen)];
    const std::string &b = names[pick(gen)];
    const int ab = filevercmp(a.c_str(), b.c_str());
    const int ba = filevercmp(b.c_str(), a.c_str());
    ASSERT_EQ(sign(ab), -sign(ba)) << '"' << a << "\" vs \"" << b << '"';
    ASSERT_EQ(ab == 0, a == b) << '"' << a << "\" vs \"" << b << '"';
  }
}

TEST_F(FilevercmpAlgebra, TransitiveOnTriples) {
  std::mt19937 gen(2);
  std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
  for (int trial = 0; trial < 200000; ++trial) {
    const char *t[3] = {names[pick(gen)].c_str(), names[pick(gen)].c_str(),
                        names[pick(gen)].c_str()};
    std::sort(t, t + 3, [](const char *x, const char *y) { return filevercmp(x, y) < 0; });
    ASSERT_LE(filevercmp(t[0], t[1]), 0);
    ASSERT_LE(filevercmp(t[1], t[2]), 0);
    // This is the check that exposes a cycle; the two above can hold without it.
    ASSERT_LE(filevercmp(t[0], t[2]), 0)
        << '"' << t[0] << "\" \"" << t[1] << "\" \"" << t[2] << '"';
  }
}

TEST_F(FilevercmpAlgebra, SortedOrderHoldsForEveryLaterElement) {
  // A sort by an intransitive comparison leaves pairs out of order; look at
  // every pair of a sorted sample.
  std::vector<std::string> sample(names.begin(), names.begin() + 1500);
  std::sort(sample.begin(), sample.end(), [](const std::string &x, const std::string &y) {
    return filevercmp(x.c_str(), y.c_str()) < 0;
  });
  for (size_t i = 0; i < sample.size(); ++i)
    for (size_t j = i + 1; j < sample.size(); ++j)
      ASSERT_LE(filevercmp(sample[i].c_str(), sample[j].c_str()), 0)
          << '"' << sample[i] << "\" vs \"" << sample[j] << '"';
}

TEST_F(FilevercmpAlgebra, AgreesWithThePlainModel) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
  for (int trial = 0; trial < 300000; ++trial) {
    const std::string &a = names[pick(gen)];
    const std::string &b = names[pick(gen)];
    ASSERT_EQ(sign(filevercmp(a.c_str(), b.c_str())), sign(model::filevercmp(a.c_str(), b.c_str())))
        << '"' << a << "\" vs \"" << b << '"';
  }
}

TEST(Filevercmp, AgreesWithThePlainModelOnAllShortNames) {
  // Every name of up to six bytes over the bytes that steer the suffix
  // scan, against its neighbours in the enumeration and its extensions.
  static constexpr char kAlphabet[] = {'.', 'a', '1', '~', '-', '0'};
  std::vector<std::string> all{""};
  for (size_t from = 0, len = 0; len < 6; ++len) {
    const size_t to = all.size();
    // Each pass extends only the names of the previous length, giving 55987 in all with the empty
    // one.
    for (size_t k = from; k < to; ++k)
      for (char c : kAlphabet) all.push_back(all[k] + c);
    from = to;
  }
  for (size_t k = 0; k < all.size(); ++k) {
    const std::string &a = all[k];
    // 7919 is prime and does not divide 55987, so the first partner runs through every name once.
    for (const std::string &b : {all[(k * 7919) % all.size()], all[(k + 1) % all.size()], a + "1",
                                 a + "a", a + ".", a + "~", a + ".b", a + "0"}) {
      ASSERT_EQ(sign(filevercmp(a.c_str(), b.c_str())),
                sign(model::filevercmp(a.c_str(), b.c_str())))
          << '"' << a << "\" vs \"" << b << '"';
    }
  }
}

TEST(Filevercmp, ResultDoesNotDependOnTheLocale) {
  // ASCII classes only: a byte above 127 is "other" whatever the locale.
  const char *old = setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the returned string.
  const std::string saved = old != nullptr ? old : "C";
  const int in_c = filevercmp("a\xe9", "ab");
  if (setlocale(LC_ALL, "C.UTF-8") != nullptr) {
    EXPECT_EQ(sign(filevercmp("a\xe9", "ab")), sign(in_c));
  }
  setlocale(LC_ALL, saved.c_str());
  // Byte 0xe9 weighs 233 + 256 = 489 in the model, above 98 for 'b'.
  EXPECT_GT(in_c, 0);
}

} // namespace
