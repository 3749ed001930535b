#include <portkit/internal/text/mbscasecmp-seam.h>
#include <portkit/mbscasecmp.h>

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include <atomic>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "support/guard-page.h"
#include "support/locale-scope.h"

// When armed with a locale name, the next towlower call, from whatever
// thread and caller, first switches the global locale to it: a setlocale of
// another thread landing in the middle of whatever is asking towlower.
static std::atomic<const char *> switch_on_towlower{nullptr};

extern "C" wint_t towlower(wint_t c) {
  using fn = wint_t (*)(wint_t);
  static const fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "towlower"));
  if (const char *name = switch_on_towlower.exchange(nullptr)) setlocale(LC_ALL, name);
  return real(c);
}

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
      {"\xff"
       "abc",
       "\xff"
       "ABC",
       0},
      {"\xff"
       "abc",
       "\xff"
       "ABD",
       -1},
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
  const GuardedPages pages;
  const char *p = reinterpret_cast<const char *>(pages.end());
  EXPECT_EQ(mbscasecmp(p, p), 0);
  {
    Locale loc("C.UTF-8");
    EXPECT_EQ(mbscasecmp(p, p), 0);
  }
}

// Random strings of valid, invalid and incomplete pieces in mixed case.
std::string random_text(std::mt19937 &gen) {
  static const char *const kPieces[] = {
      "a",    "A",    "z",        "Z", "\xc3\xa9", "\xc3\x89", "\xc4\xb0", "i", "\xe6\x97\xa5",
      "\xff", "\xc3", "\xe6\x97", "@", "`",        "\n",       "$"};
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
      ASSERT_EQ(sign(cmp(a, b)), -sign(cmp(b, a))) << name << " \"" << a << "\" vs \"" << b << '"';
    }
  }
}

// ---- The fast paths against the walks they shortcut ----

// Two strings placed to end where a page ends, with an inaccessible page
// after each: a read past a terminator that leaves the page faults.
class PageEnds {
public:
  // Places S at slot I ending SLACK bytes before the page's end.
  const char *place(int i, const std::string &s, size_t slack) {
    return reinterpret_cast<const char *>(pages_[i].place(s.c_str(), s.size() + 1, slack));
  }

private:
  GuardedPages pages_[2];
};

// Mostly ASCII words in mixed case, long enough for several vectors, with
// sometimes a non-ASCII letter (two or three bytes, among them the Turkish
// dotted and dotless i, Greek letters and final sigma, the first and last
// characters of two bytes), an invalid, overlong or incomplete sequence, the ASCII
// characters outside the basic set, or a Latin-1 byte that single-byte
// locales fold. The second string is the first with its case flipped and
// sometimes one change.
std::pair<std::string, std::string> generated_pair(std::mt19937 &gen) {
  static const char *const kRare[] = {
      "\xc3\xb6", "\xc3\x96", "\xc4\xb0", "\xc4\xb1", "\xc3\x9f", "\xe6\x97\xa5",
      "\xff",     "\x80",     "\xc3",     "\xe6\x97", "@",        "`",
      "$",        "\n",       "\x01",     "\x7f",     "\xdd",     "\xfd",
      "I",        "i",        "\xce\xb1", "\xce\x91", "\xcf\x82", "\xce\xa3",
      "\xd0\x96", "\xdf\xbf", "\xc2\x80", "\xc1\x81"};
  // Mostly shorter than the vectors the entry runs, now and then longer
  // than all of them (128 bytes), so that the loops after them run too.
  const int len = static_cast<int>(gen() % 8 == 0 ? 120 + gen() % 100 : gen() % 80);
  const bool mixed = gen() % 3 == 0;
  std::string a;
  for (int k = 0; k < len; ++k) {
    if (mixed && gen() % 12 == 0) {
      a += kRare[gen() % std::size(kRare)];
    } else {
      const unsigned r = gen() % 40;
      a += r < 26 ? char('a' + r) : r < 36 ? char('0' + r - 26) : " .-_"[r - 36];
    }
  }
  std::string b = a;
  for (char &c : b)
    if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && gen() % 2) c ^= 0x20;
  // The case of letters of two bytes too, where it is the 0x20 bit of the
  // second byte (Latin-1 and Greek letters; another valid character where
  // it is not a letter).
  for (size_t k = 1; k < b.size(); ++k)
    if ((b[k - 1] == '\xc3' || b[k - 1] == '\xce') && (b[k] & 0xc0) == 0x80 && gen() % 2)
      b[k] ^= 0x20;
  if (!b.empty() && gen() % 2) {
    const size_t at = gen() % b.size();
    switch (gen() % 3) {
    case 0: b[at] = static_cast<char>(gen() % 127 + 1); break;
    case 1: b.erase(at); break;
    default: b.insert(at, kRare[gen() % std::size(kRare)]); break;
    }
  }
  return {a, b};
}

// The walk mbscasecmp must agree with in the current locale.
int defining_walk(const char *a, const char *b) {
  return MB_CUR_MAX == 1 ? portkit::mbscasecmp_impl::byte_walk(a, b)
                         : portkit::mbscasecmp_impl::full_walk(a, b);
}

void compare_with_walk(const char *locale, int rounds) {
  std::mt19937 gen(11);
  PageEnds pages;
  for (int round = 0; round < rounds; ++round) {
    const auto [a, b] = generated_pair(gen);
    const size_t slack = gen() % 20;
    const char *pa = pages.place(0, a, slack);
    const char *pb = pages.place(1, b, gen() % 20);
    const int want = defining_walk(pa, pb);
    ASSERT_EQ(mbscasecmp(pa, pb), want) << locale << " \"" << a << "\" vs \"" << b << '"';
    ASSERT_EQ(mbscasecmp(pb, pa), defining_walk(pb, pa)) << locale << " \"" << b << '"';
#if PORTKIT_X86_VECTORS
    ASSERT_EQ(portkit::mbscasecmp_impl::fast_sse2(pa, pb), want) << locale << " \"" << a << '"';
    if (portkit::have_avx2()) {
      ASSERT_EQ(portkit::mbscasecmp_impl::fast_avx2(pa, pb), want) << locale << " \"" << a << '"';
    }
#endif
    ASSERT_EQ(portkit::mbscasecmp_impl::fast_words(pa, pb), want) << locale << " \"" << a << '"';
  }
}

const char *const kLocales[] = {"C", "C.UTF-8", "en_US.UTF-8", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"};

// Exactly the walk's result, not only its sign, in every locale: the
// Turkish UTF-8 one folds 'I' to U+0131, the Turkish single-byte one folds
// 'I' to 0xfd. A locale that cannot be loaded is reported and left out.
TEST(Mbscasecmp, FastPathsGiveTheWalksResults) {
  GeneratedLocales where;
  for (const char *name : kLocales) {
    Locale loc(name);
    if (!loc.ok()) {
      missing_locale(name);
      continue;
    }
    compare_with_walk(name, 30000);
  }
}

// What the fast paths learnt of one locale must not answer for the next:
// switching back and forth between locales that fold 'I' differently.
TEST(Mbscasecmp, LocaleSwitchesAreNoticed) {
  GeneratedLocales where;
  if (setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
    setlocale(LC_ALL, "C");
    SKIP_WITHOUT_LOCALE(false, "tr_TR.UTF-8 could not be generated into the build tree");
  }
  for (int i = 0; i < 6; ++i) {
    const char *name = kLocales[i % 2 == 0 ? 3 : 1 + i % 3];
    ASSERT_NE(setlocale(LC_ALL, name), nullptr) << name;
    const char *a = "IIIIIIIIIIIIIIIIIIIIIIII", *b = "iiiiiiiiiiiiiiiiiiiiiiii";
    EXPECT_EQ(mbscasecmp(a, b), defining_walk(a, b)) << name;
    if (i % 2 == 0) {
      EXPECT_NE(mbscasecmp(a, b), 0) << name;
    }
  }
  setlocale(LC_ALL, "C");
}

// A setlocale that lands while a thread learns what the fast paths need of
// its locale: the call then racing may answer as either locale, but once the
// race is over every answer is the locale's own, also after switching away
// and back to the locale the learning began in. What is learnt of a locale
// is kept for the process, so the learning must begin in a locale that no
// test before met: de_DE, which folds 'I' to 'i' where Turkish folds it to
// U+0131.
TEST(Mbscasecmp, LocaleSwitchWhileLearningLeavesNoStaleAnswer) {
  GeneratedLocales where;
  if (setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr || setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    setlocale(LC_ALL, "C");
    GTEST_SKIP() << "tr_TR.UTF-8 or de_DE.UTF-8 could not be generated into the build tree";
  }
  std::thread([] {
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    switch_on_towlower = "tr_TR.UTF-8";
    (void)mbscasecmp("I", "i");
    ASSERT_EQ(switch_on_towlower.exchange(nullptr), nullptr)
        << "the call asked towlower nothing: de_DE.UTF-8 was learnt before this test";
    for (const char *name : {"de_DE.UTF-8", "tr_TR.UTF-8", "de_DE.UTF-8"}) {
      ASSERT_NE(setlocale(LC_ALL, name), nullptr);
      ASSERT_EQ(towlower('I'), strncmp(name, "tr_TR", 5) == 0 ? 0x131u : 'i') << name;
      EXPECT_EQ(mbscasecmp("I", "i"), portkit::mbscasecmp_impl::full_walk("I", "i"))
          << "learnt in de_DE.UTF-8, switched to tr_TR.UTF-8 meanwhile, now in " << name;
    }
  }).join();
  setlocale(LC_ALL, "C");
}

// The same with real threads: one switches the global locale back and
// forth while another compares (and so learns again and again). No answer
// is checked during the race; after it, the comparing thread answers as
// each locale does.
TEST(Mbscasecmp, ConcurrentLocaleSwitchesLeaveNoStaleAnswer) {
  GeneratedLocales where;
  if (setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
    setlocale(LC_ALL, "C");
    GTEST_SKIP() << "tr_TR.UTF-8 could not be generated into the build tree";
  }
  std::atomic<bool> racing{true};
  std::thread switcher([&racing] {
    for (int i = 0; i < 300; ++i) setlocale(LC_ALL, i % 2 ? "C.UTF-8" : "tr_TR.UTF-8");
    racing = false;
  });
  std::thread comparer([&racing] {
    const char *a = "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII",
               *b = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii";
    int sum = 0;
    while (racing) sum += mbscasecmp(a, b) != 0;
    (void)sum;
    for (const char *name : {"tr_TR.UTF-8", "C.UTF-8", "tr_TR.UTF-8"}) {
      ASSERT_NE(setlocale(LC_ALL, name), nullptr);
      EXPECT_EQ(mbscasecmp(a, b), portkit::mbscasecmp_impl::full_walk(a, b)) << name;
      EXPECT_EQ(mbscasecmp("I", "i"), portkit::mbscasecmp_impl::full_walk("I", "i")) << name;
    }
  });
  switcher.join();
  comparer.join();
  setlocale(LC_ALL, "C");
}

// A thread with a locale of its own (uselocale) gets the same answers.
TEST(Mbscasecmp, ThreadLocaleGivesTheWalksResults) {
  GeneratedLocales where;
  for (const char *name : {"C.UTF-8", "tr_TR.UTF-8"}) {
    locale_t own = new_locale_from_path(name);
    if (own == static_cast<locale_t>(nullptr)) continue;
    std::thread t([own, name] {
      uselocale(own);
      compare_with_walk(name, 3000);
      uselocale(LC_GLOBAL_LOCALE);
    });
    t.join();
    freelocale(own);
  }
}

} // namespace
