#include <portkit/internal/text/memcasecmp-seam.h>
#include <portkit/memcasecmp.h>

#include <ctype.h>
#include <gtest/gtest.h>

#include "support/guard-page.h"
#include "support/locale-scope.h"
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <thread>
#include <string>
#include <vector>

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
  SKIP_WITHOUT_LOCALE(setlocale(LC_ALL, "C.UTF-8") != nullptr, "no C.UTF-8 locale");
  EXPECT_EQ(memcasecmp("Foo", "fOO", 3), 0);
  EXPECT_NE(memcasecmp("\xe9", "\xc9", 1), 0);
  setlocale(LC_ALL, "C");
}

// The definition, through toupper itself rather than its table.
int reference(const unsigned char *a, const unsigned char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int u1 = static_cast<unsigned char>(toupper(a[i]));
    const int u2 = static_cast<unsigned char>(toupper(b[i]));
    if (u1 != u2) return u1 - u2;
  }
  return 0;
}

// Pairs of arrays that agree up to case for a while, then may differ: by
// case flips of letters (all of them, and the Turkish i/I pair), by bytes
// that differ in the 0x20 bit without being letters, and by bytes above 127
// that a single-byte locale folds. Lengths cover every vector boundary.
// Each array lies at the end of a page followed by an inaccessible one, so
// that a read past its end faults.
class Fixture {
public:
  // Copies A and B so that each ends at its guard page.
  std::pair<const unsigned char *, const unsigned char *> place(const std::string &a,
                                                                const std::string &b) {
    return {pages_[0].place(a.data(), a.size()), pages_[1].place(b.data(), b.size())};
  }

private:
  GuardedPages pages_[2] = {GuardedPages(2), GuardedPages(2)};
};

void compare_paths_with_reference(const char *locale) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{_ "
                                 "0123456789\xdd\xfd\xc9\xe9\x80\xff";
  std::mt19937 gen(42);
  Fixture fixture;
  for (int round = 0; round < 20000; ++round) {
    const size_t n = round < 300 ? round : gen() % 300;
    std::string a(n, ' '), b;
    for (char &c : a) c = alphabet[gen() % (sizeof alphabet - 1)];
    b = a;
    for (char &c : b)
      if (isalpha(static_cast<unsigned char>(c)) && gen() % 2) c ^= 0x20;
    // Most pairs get a difference somewhere, some none at all.
    if (n > 0 && gen() % 4 != 0) {
      const size_t at = gen() % n;
      switch (gen() % 4) {
      case 0: b[at] = alphabet[gen() % (sizeof alphabet - 1)]; break;
      case 1: b[at] = static_cast<char>(b[at] ^ 0x20); break;
      case 2:
        b[at] = gen() % 2 ? 'i' : 'I';
        a[at] = gen() % 2 ? 'i' : 'I';
        break;
      default: b[at] = static_cast<char>(gen()); break;
      }
    }
    const auto [pa, pb] = fixture.place(a, b);
    const int want = reference(pa, pb, n);
    ASSERT_EQ(memcasecmp(pa, pb, n), want) << locale << " length " << n << " round " << round;
    ASSERT_EQ(portkit::memcasecmp_impl::byte_loop(pa, pb, n), want) << locale << " round " << round;
#if PORTKIT_X86_VECTORS
    ASSERT_EQ(portkit::memcasecmp_impl::sse2(pa, pb, n), want) << locale << " round " << round;
    if (portkit::have_avx2()) {
      ASSERT_EQ(portkit::memcasecmp_impl::avx2(pa, pb, n), want) << locale << " round " << round;
    }
#endif
  }
}

// Every path gives the byte loop's result in every locale, including those
// where toupper does not pair the ASCII letters (Turkish: 'i' folds to
// itself in UTF-8, to 0xdd in ISO-8859-9) or folds bytes above 127.
TEST(Memcasecmp, VectorPathsMatchTheDefinition) {
  for (const char *name : {"C", "C.UTF-8", "en_US.UTF-8", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"}) {
    if (!set_locale(name)) {
      missing_locale(name);
      continue;
    }
    compare_paths_with_reference(name);
    setlocale(LC_ALL, "C");
  }
}

// What a thread learnt of one table must not answer for a thread locale
// whose table folds otherwise, nor the other way round.
TEST(Memcasecmp, ThreadLocalesAndSwitchesGiveTheDefinition) {
  SKIP_WITHOUT_LOCALE(set_locale("tr_TR.UTF-8"), "tr_TR.UTF-8 could not be generated");
  setlocale(LC_ALL, "C");
  const char *a = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
             *b = "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII";
  EXPECT_EQ(memcasecmp(a, b, 40), 0);
  locale_t tr = new_generated_locale("tr_TR.UTF-8");
  ASSERT_NE(tr, static_cast<locale_t>(nullptr));
  std::thread t([&] {
    uselocale(tr);
    EXPECT_NE(memcasecmp(a, b, 40), 0);
    EXPECT_EQ(memcasecmp(a, b, 40), reference(reinterpret_cast<const unsigned char *>(a),
                                              reinterpret_cast<const unsigned char *>(b), 40));
    compare_paths_with_reference("tr_TR.UTF-8 (thread locale)");
    uselocale(LC_GLOBAL_LOCALE);
    EXPECT_EQ(memcasecmp(a, b, 40), 0);
  });
  t.join();
  freelocale(tr);
  ASSERT_TRUE(set_locale("tr_TR.UTF-8"));
  EXPECT_NE(memcasecmp(a, b, 40), 0);
  setlocale(LC_ALL, "C");
  EXPECT_EQ(memcasecmp(a, b, 40), 0);
}

} // namespace
