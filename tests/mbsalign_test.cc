#include <portkit/mbsalign.h>

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include <random>
#include <string>
#include <vector>

#include "support/alloc-fail.h"
#include "support/locale-scope.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// A character that the C library gives no width, for the cases no real
// locale has (in glibc, every printable character has a width). While
// g_widthless is set, wcwidth says -1 for it and wcswidth -1 for a string
// that holds it; otherwise both are the C library's.
namespace {
wchar_t g_widthless = 0;
}

extern "C" int wcwidth(wchar_t wc) {
  static auto real = reinterpret_cast<int (*)(wchar_t)>(dlsym(RTLD_NEXT, "wcwidth"));
  if (g_widthless != 0 && wc == g_widthless) return -1;
  return real(wc);
}

extern "C" int wcswidth(const wchar_t *s, size_t n) {
  static auto real =
      reinterpret_cast<int (*)(const wchar_t *, size_t)>(dlsym(RTLD_NEXT, "wcswidth"));
  if (g_widthless != 0 && wmemchr(s, g_widthless, wcslen(s)) != nullptr) return -1;
  return real(s, n);
}

namespace {

struct Aligned {
  size_t ret;
  std::string text; // what landed in the destination, up to the NUL
  size_t width;     // the width afterwards
};

Aligned align(const char *src, size_t width, int how, int flags = 0, size_t dest_size = 64) {
  char dest[64];
  memset(dest, 'X', sizeof dest);
  const size_t ret = mbsalign(src, dest, dest_size, &width, how, flags);
  const bool written = dest_size != 0 && ret != SIZE_MAX;
  return {ret, written ? std::string(dest) : std::string(), width};
}

struct Case {
  const char *src;
  size_t width;
  int how;
  int flags;
  const char *text;
  size_t width_after;
};

void run_cases(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case &c = cases[i];
    const Aligned got = align(c.src, c.width, c.how, c.flags);
    EXPECT_EQ(got.text, c.text) << "case " << i << ": \"" << c.src << '"';
    EXPECT_EQ(got.ret, strlen(c.text)) << "case " << i;
    EXPECT_EQ(got.width, c.width_after) << "case " << i;
  }
}

constexpr int kNoLead = ALIGN_NO_LEADING_SPACES;
constexpr int kNoTrail = ALIGN_NO_TRAILING_SPACES;

TEST(Mbsalign, SingleByteLocale) {
  Locale c("C");
  static const Case cases[] = {
      {"es", 4, ALIGN_TO_LEFT, 0, "es  ", 2},
      {"es", 4, ALIGN_TO_RIGHT, 0, "  es", 2},
      {"es", 4, ALIGN_TO_CENTER, 0, " es ", 2},
      {"es", 5, ALIGN_TO_CENTER, 0, "  es ", 2},
      {"es", 5, 7, 0, "  es ", 2},
      {"es", 4, ALIGN_TO_CENTER, kNoTrail, " es", 2},
      {"es", 4, ALIGN_TO_CENTER, kNoLead, "es ", 2},
      {"es", 4, ALIGN_TO_CENTER, kNoLead | kNoTrail, "es", 2},
      {"es", 4, ALIGN_TO_LEFT, kNoTrail, "es", 2},
      {"es", 4, ALIGN_TO_RIGHT, kNoLead, "es", 2},
      {"hello", 4, ALIGN_TO_LEFT, 0, "hell", 4},
      {"hell", 4, ALIGN_TO_RIGHT, 0, "hell", 4},
      {"", 3, ALIGN_TO_LEFT, 0, "   ", 0},
      {"abc", 0, ALIGN_TO_CENTER, 0, "", 0},
      // Bytes, whatever they would mean in UTF-8; a tab is kept.
      {"t\t\xc3\xa9s", 4, ALIGN_TO_LEFT, 0, "t\t\xc3\xa9", 4},
  };
  run_cases(cases, std::size(cases));
}

TEST(Mbsalign, Utf8) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  static const Case cases[] = {
      {"\xc3\xa9s", 4, ALIGN_TO_LEFT, 0, "\xc3\xa9s  ", 2},
      {"\xc3\xa9s", 4, ALIGN_TO_RIGHT, 0, "  \xc3\xa9s", 2},
      {"\xc3\xa9s", 5, ALIGN_TO_CENTER, 0, "  \xc3\xa9s ", 2},
      {"\xc3\xa9s", 4, ALIGN_TO_CENTER, kNoLead | kNoTrail, "\xc3\xa9s", 2},
      // Double width: two of four fit; at an odd width the half character
      // is left out and a space fills the column.
      {"日月火水", 4, ALIGN_TO_LEFT, 0, "日月", 4},
      {"日月火水", 5, ALIGN_TO_LEFT, 0, "日月 ", 4},
      {"日月火水", 5, ALIGN_TO_RIGHT, 0, " 日月", 4},
      {"日", 1, ALIGN_TO_LEFT, 0, " ", 0},
      // Combining and zero-width characters take no column and stay with
      // the character before them.
      {"e\xcc\x81x", 1, ALIGN_TO_LEFT, 0, "e\xcc\x81", 1},
      {"e\xcc\x81x", 3, ALIGN_TO_LEFT, 0, "e\xcc\x81x ", 2},
      {"a\xe2\x80\x8b"
       "b",
       2, ALIGN_TO_LEFT, 0,
       "a\xe2\x80\x8b"
       "b",
       2},
      // Undisplayable characters become U+FFFD, one column.
      {"t\t\xc3\xa9s", 4, ALIGN_TO_LEFT, 0, "t\xef\xbf\xbd\xc3\xa9s", 4},
      {"t\t\xc3\xa9s", 6, ALIGN_TO_RIGHT, 0, "  t\xef\xbf\xbd\xc3\xa9s", 4},
      {"t\t\xc3\xa9s", 2, ALIGN_TO_LEFT, 0, "t\xef\xbf\xbd", 2},
      {"\x01", 2, ALIGN_TO_LEFT, 0, "\xef\xbf\xbd ", 1},
      // Truncation exactly at the width keeps everything.
      {"¹²³⁴", 4, ALIGN_TO_LEFT, 0, "¹²³⁴", 4},
      {"¹²³⁴", 3, ALIGN_TO_LEFT, 0, "¹²³", 3},
      // Bytes only: the two bytes of é are two columns, the tab is kept.
      {"t\t\xc3\xa9s", 4, ALIGN_TO_LEFT, ALIGN_BYTES_ONLY, "t\t\xc3\xa9", 4},
      {"\xc3\xa9", 3, ALIGN_TO_LEFT, ALIGN_BYTES_ONLY, "\xc3\xa9 ", 2},
      // Invalid UTF-8 as bytes.
      {"t\xe1\xe2s", 4, ALIGN_TO_LEFT, ALIGN_BYTE_FALLBACK, "t\xe1\xe2s", 4},
      {"t\xe1\xe2s", 3, ALIGN_TO_LEFT, ALIGN_BYTE_FALLBACK, "t\xe1\xe2", 3},
      {"t\xe1\xe2s", 6, ALIGN_TO_CENTER, ALIGN_BYTE_FALLBACK, " t\xe1\xe2s ", 4},
  };
  run_cases(cases, std::size(cases));
}

TEST(Mbsalign, InvalidInputFailsWithoutFallback) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  for (const char *src : {"t\xe1\xe2s", "\xff", "ab\xc3"}) {
    char dest[16];
    memset(dest, 'X', sizeof dest);
    size_t width = 4;
    errno = 0;
    EXPECT_EQ(mbsalign(src, dest, sizeof dest, &width, ALIGN_TO_LEFT, 0), SIZE_MAX);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_EQ(width, 4u) << "width changed on failure";
    EXPECT_EQ(dest[0], 'X') << "destination written on failure";
    EXPECT_EQ(ambsalign(src, &width, ALIGN_TO_LEFT, 0), nullptr);
  }
}

TEST(Mbsalign, DestinationSizes) {
  Locale c("C");
  // " es " needs 4 bytes and the NUL.
  struct {
    size_t size;
    const char *text;
  } const sizes[] = {{1, ""}, {2, " "}, {4, " es"}, {5, " es "}, {64, " es "}};
  for (const auto &s : sizes) {
    const Aligned got = align("es", 4, ALIGN_TO_CENTER, 0, s.size);
    EXPECT_EQ(got.ret, 4u) << "size " << s.size;
    EXPECT_EQ(got.text, s.text) << "size " << s.size;
    EXPECT_EQ(got.width, 2u);
  }
  char untouched = 'X';
  size_t width = 4;
  EXPECT_EQ(mbsalign("es", &untouched, 0, &width, ALIGN_TO_CENTER, 0), 4u);
  EXPECT_EQ(untouched, 'X');
  EXPECT_EQ(width, 2u);
  width = 4;
  EXPECT_EQ(mbsalign("es", nullptr, 0, &width, ALIGN_TO_CENTER, 0), 4u);
}

TEST(Mbsalign, SmallDestinationMayCutInsideACharacter) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  const Aligned got = align("日月", 4, ALIGN_TO_LEFT, 0, 5);
  EXPECT_EQ(got.ret, 6u);
  EXPECT_EQ(got.text, "日\xe6");
  EXPECT_EQ(got.width, 4u);
}

TEST(Mbsalign, SizeThatCannotBeRepresentedIsAFailure) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  // Three bytes in two columns, padded to SIZE_MAX - 1 columns: the
  // complete result would be SIZE_MAX bytes, the failure value itself.
  char dest[8];
  memset(dest, 'X', sizeof dest);
  size_t width = SIZE_MAX - 1;
  errno = 0;
  EXPECT_EQ(mbsalign("\xc3\xa9s", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0), SIZE_MAX);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(width, SIZE_MAX - 1);
  EXPECT_EQ(dest[0], 'X');
  // Without trailing spaces the same text fits.
  width = SIZE_MAX - 1;
  EXPECT_EQ(mbsalign("\xc3\xa9s", dest, sizeof dest, &width, ALIGN_TO_LEFT, kNoTrail), 3u);
  EXPECT_STREQ(dest, "\xc3\xa9s");
  width = SIZE_MAX;
  errno = 0;
  EXPECT_EQ(ambsalign("x", &width, ALIGN_TO_LEFT, 0), nullptr);
  EXPECT_EQ(errno, ENOMEM);
}

TEST(Mbsalign, CharacterWithoutWidthIsCutAndReplaced) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  // Above U+07FF: what characters below it take is learnt once, from the
  // locale's data, and this wcwidth is not the locale's.
  g_widthless = L'\u65e5';
  // Such a character is replaced by U+FFFD, one column, like one that
  // cannot be displayed.
  const Aligned wide = align("a\xe6\x97\xa5"
                             "b",
                             10, ALIGN_TO_LEFT, kNoTrail);
  const Aligned cut = align("a\xe6\x97\xa5"
                            "b",
                            2, ALIGN_TO_LEFT, 0);
  g_widthless = 0;
  EXPECT_EQ(wide.text, "a\xef\xbf\xbd"
                       "b");
  EXPECT_EQ(wide.width, 3u);
  EXPECT_EQ(cut.text, "a\xef\xbf\xbd");
  EXPECT_EQ(cut.width, 2u);
}

const char *const kSources[] = {"",
                                "es",
                                "hello world",
                                "t\t\xc3\xa9s",
                                "日月火水",
                                "¹²³⁴",
                                "t\xe1\xe2s",
                                "e\xcc\x81xyz",
                                "\x01\x02",
                                "a longer text, longer than most widths here"};

TEST(Ambsalign, EqualsMbsalignWithALargeBuffer) {
  for (const char *locale : {"C", "C.UTF-8"}) {
    Locale loc(locale);
    if (!loc.ok()) continue;
    for (const char *src : kSources) {
      for (size_t width : {0, 1, 3, 4, 9, 30}) {
        for (int how = 0; how < 3; ++how) {
          for (int flags : {0, 1, 2, 4, 8, 12, 13}) {
            const Aligned want = align(src, width, how, flags);
            size_t w = width;
            char *got = ambsalign(src, &w, how, flags);
            if (want.ret == SIZE_MAX) {
              EXPECT_EQ(got, nullptr);
              continue;
            }
            ASSERT_NE(got, nullptr) << locale << " \"" << src << '"';
            EXPECT_EQ(got, want.text) << locale << " \"" << src << "\" " << width;
            EXPECT_EQ(w, want.width);
            free(got);
          }
        }
      }
    }
  }
}

TEST(Ambsalign, GrowsWhenCharactersTakeSeveralBytes) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  size_t w = 6;
  char *got = ambsalign("日月火水", &w, ALIGN_TO_CENTER, 0);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, "日月火");
  EXPECT_EQ(w, 6u);
  free(got);
}

// Whether memory leaked so far. Only the address sanitizer's leak checker
// can tell; without it the answer is always no.
bool leaked() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

// Allocation failure at every point, for a text that needs both copies (a
// tab to replace, and too wide): without the fallback the call fails with
// ENOMEM and leaves everything alone; with it, it aligns as bytes, or as
// the unchanged source when only the narrow copy failed.
// The alignment as first written, step by step: the wide copy counted and
// converted, undisplayable characters replaced, the columns from wcswidth,
// the narrow copy cut by columns; then the layout. The fast paths (plain
// ASCII, one conversion, the columns counted with the replacement) must
// give what it gives.
Aligned model(const std::string &src, size_t width, int how, int flags) {
  const char *text = src.c_str();
  size_t bytes = src.size(), cols = src.size();
  std::vector<wchar_t> wide;
  std::vector<char> narrow;
  const bool fallback = flags & ALIGN_BYTE_FALLBACK;
  if (!(flags & ALIGN_BYTES_ONLY) && MB_CUR_MAX > 1) {
    const size_t n = mbstowcs(nullptr, text, 0);
    if (n == static_cast<size_t>(-1)) {
      if (!fallback) return {SIZE_MAX, "", width};
    } else if (n > 0) {
      wide.resize(n + 1);
      mbstowcs(wide.data(), text, n + 1);
      bool replaced = false;
      for (size_t i = 0; i < n; ++i) {
        if (!iswprint(static_cast<wint_t>(wide[i])) || wcwidth(wide[i]) < 0) {
          wide[i] = 0xFFFD;
          replaced = true;
        }
      }
      const int w = wcswidth(wide.data(), SIZE_MAX);
      cols = w < 0 ? SIZE_MAX : static_cast<size_t>(w);
      if (replaced || cols > width) {
        size_t total = 0, i = 0;
        for (; i < n; ++i) {
          const int cw = wcwidth(wide[i]);
          if (cw < 0 || static_cast<size_t>(cw) > width - total) break;
          total += static_cast<size_t>(cw);
        }
        wide[i] = L'\0';
        narrow.resize(4 * n + 1);
        bytes = wcstombs(narrow.data(), wide.data(), narrow.size());
        text = narrow.data();
        cols = total;
      }
    }
  }
  if (cols > width) cols = bytes = width;
  const size_t spaces = width > cols ? width - cols : 0;
  size_t lead = how == ALIGN_TO_LEFT ? 0 : how == ALIGN_TO_RIGHT ? spaces : spaces / 2 + spaces % 2;
  size_t trail = spaces - lead;
  if (flags & ALIGN_NO_LEADING_SPACES) lead = 0;
  if (flags & ALIGN_NO_TRAILING_SPACES) trail = 0;
  return {bytes + lead + trail,
          std::string(lead, ' ') + std::string(text, bytes) + std::string(trail, ' '), cols};
}

// Generated texts of printable ASCII, control characters, two-, three- and
// four-byte characters, double-width, zero-width and combining ones and
// invalid bytes, short and longer than the wide buffer on the stack, at
// every alignment and width, in the locales the build makes, on the global
// locale and on a thread's own.
TEST(Mbsalign, FastPathsMatchTheModel) {
  static const char *const kPieces[] = {"a",
                                        "Zq ",
                                        "~",
                                        "\t",
                                        "\x7f",
                                        "\xc3\xa9",
                                        "\xe6\x97\xa5",
                                        "\xe2\x80\x8b",
                                        "\xcc\x81",
                                        "\xf0\x9f\x98\x80",
                                        "\xff",
                                        "\xc3"};
  std::mt19937 gen(5);
  const auto compare_all = [&](const char *where) {
    for (int round = 0; round < 3000; ++round) {
      std::string src;
      const size_t pieces = round % 100 == 0 ? 600 : gen() % 12;
      const bool ascii_only = gen() % 3 == 0;
      for (size_t i = 0; i < pieces; ++i) src += kPieces[gen() % (ascii_only ? 3 : 12)];
      const size_t width = gen() % 14;
      const int how = static_cast<int>(gen() % 3);
      const int flags = static_cast<int>(gen() % 16) & ~ALIGN_BYTES_ONLY;
      const Aligned want = model(src, width, how, flags);
      char dest[4096];
      size_t got_width = width;
      const size_t ret = mbsalign(src.c_str(), dest, sizeof dest, &got_width, how, flags);
      ASSERT_EQ(ret, want.ret) << where << " \"" << src << "\" width " << width;
      if (ret == SIZE_MAX) continue;
      ASSERT_EQ(std::string(dest), want.text) << where << " \"" << src << "\" width " << width;
      ASSERT_EQ(got_width, want.width) << where << " \"" << src << "\" width " << width;
    }
  };
  bool any = false;
  for (const char *name : {"C.UTF-8", "en_US.UTF-8", "tr_TR.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(name);
    if (!set_locale(name)) {
      missing_locale(name);
      continue;
    }
    any = true;
    compare_all("global");
    setlocale(LC_ALL, "C");
    const locale_t own = new_generated_locale(name);
    ASSERT_NE(own, static_cast<locale_t>(nullptr));
    const locale_t before = uselocale(own);
    compare_all("thread");
    uselocale(before);
    freelocale(own);
  }
  setlocale(LC_ALL, "C");
  EXPECT_TRUE(any);
}

// A text shorter than the wide buffer on the stack allocates only its
// narrow copy; a longer one also its wide copy, first.
TEST(Mbsalign, AllocationFailureSweep) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  const std::string short_src = "t\t\xc3\xa9s and more";
  const std::string long_src = short_src + std::string(1100, 'x');
  for (const std::string *text : {&short_src, &long_src}) {
    const char *src = text->c_str();
    const bool long_text = text == &long_src;
    SCOPED_TRACE(long_text ? "long" : "short");
    const std::string normal = align(src, 4, ALIGN_TO_LEFT).text;
    ASSERT_EQ(normal, "t\xef\xbf\xbd\xc3\xa9s");

    long points = alloc_fail::sweep([&] {
      char dest[64];
      memset(dest, 'X', sizeof dest);
      size_t width = 4;
      errno = 0;
      const size_t ret = mbsalign(src, dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
      if (alloc_fail::injected()) {
        EXPECT_EQ(ret, SIZE_MAX);
        EXPECT_EQ(errno, ENOMEM);
        EXPECT_EQ(width, 4u);
        EXPECT_EQ(dest[0], 'X');
      } else {
        EXPECT_EQ(dest, normal);
      }
    });
    EXPECT_EQ(points, long_text ? 2 : 1);
    EXPECT_FALSE(leaked()) << "a copy leaked on a failure path";

    // With the fallback: the wide copy failing leaves bytes; the narrow
    // copy failing leaves the source whole, measured in columns (above the
    // width, so it is cut to 4 bytes). Either way the first 4 bytes.
    for (long nth = 1; nth <= points; ++nth) {
      char dest[64];
      size_t width = 4;
      size_t ret;
      {
        alloc_fail::scope fail(nth);
        ret = mbsalign(src, dest, sizeof dest, &width, ALIGN_TO_LEFT, ALIGN_BYTE_FALLBACK);
      }
      EXPECT_EQ(ret, 4u) << "allocation " << nth;
      EXPECT_STREQ(dest, "t\t\xc3\xa9") << "allocation " << nth;
      EXPECT_EQ(width, 4u);
    }
    EXPECT_FALSE(leaked());
  }

  // A narrow copy failing on a text that fits but needs a replacement
  // keeps the source and its column count.
  char dest[64];
  size_t width = 10;
  {
    alloc_fail::scope fail(1);
    EXPECT_EQ(mbsalign("t\t\xc3\xa9s", dest, sizeof dest, &width, ALIGN_TO_LEFT,
                       ALIGN_BYTE_FALLBACK | kNoTrail),
              5u);
  }
  EXPECT_STREQ(dest, "t\t\xc3\xa9s");
  EXPECT_EQ(width, 4u);
}

TEST(Ambsalign, AllocationFailureSweep) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  for (int flags : {0, int{ALIGN_BYTE_FALLBACK}}) {
    long points = alloc_fail::sweep([&] {
      size_t width = 4;
      errno = 0;
      char *got = ambsalign("日月\t火水", &width, ALIGN_TO_CENTER, flags);
      if (got == nullptr) {
        EXPECT_TRUE(alloc_fail::injected());
        EXPECT_EQ(errno, ENOMEM);
      } else {
        // Unharmed, or (with the fallback) aligned as bytes.
        EXPECT_TRUE(strcmp(got, "日月") == 0 || (flags != 0 && strcmp(got, "日\xe6") == 0)) << got;
      }
      free(got);
    });
    // The buffer and the narrow copy (the wide one is on the stack), then
    // the grown buffer and the narrow copy again.
    EXPECT_EQ(points, 4) << "flags " << flags;
  }
  EXPECT_FALSE(leaked());
}

} // namespace
