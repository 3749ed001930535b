// vasnprintf: wide characters and strings in every kind of encoding
// against glibc's snprintf, and the widths of the 'j', 'z' and 't'
// modifiers, whichever pass reads them.
#include <portkit/vasnprintf.h>

#include <gtest/gtest.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "printf-test-util.h"
#include "support/alloc-fail.h"
#include "support/locale-scope.h"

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

namespace {

// A text, or the errno of a failure.
struct outcome {
  std::string text;
  int err = 0;
  bool operator==(const outcome &) const = default;
};

void PrintTo(const outcome &o, std::ostream *os) {
  if (o.err != 0) {
    *os << "errno " << o.err;
    return;
  }
  *os << '"';
  for (unsigned char c : o.text) {
    static const char hex[] = "0123456789abcdef";
    if (c >= 0x20 && c < 0x7f)
      *os << c;
    else
      *os << "\\x" << hex[c >> 4] << hex[c & 15];
  }
  *os << '"';
}

outcome by_glibc(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vector<char> buf(65536);
  errno = 0;
  const int n = vsnprintf(buf.data(), buf.size(), fmt, ap);
  va_end(ap);
  if (n < 0) return {"", errno};
  EXPECT_LT(static_cast<size_t>(n), buf.size()) << fmt;
  return {std::string(buf.data(), static_cast<size_t>(n)), 0};
}

template <class... Args> outcome by_engine(const char *fmt, Args... args) {
  const printf_test::result r = printf_test::format(fmt, args...);
  if (!r.text) return {"", r.err};
  return {*r.text, 0};
}

// Wide strings that tell the encodings apart: ASCII, Latin, CJK, a
// character BIG5-HKSCS holds back for a combining mark, the edges of
// glibc's UTF-8 (0x10FFFF, 0x110000, 0x7FFFFFFF, 0x80000000), surrogates,
// a character none of the legacy encodings has, and texts longer than a
// converter's first buffer.
std::vector<std::wstring> wide_corpus() {
  std::vector<std::wstring> v = {
      L"",
      L"plain ASCII",
      L"caf\u00e9",
      L"\u00e9t\u00e9 \u0130stanbul \u011f",
      L"\u20ac\u3042x\u4e2d",
      L"\u00ca\u0304a\u00ca",
      L"\u00ca",
      std::wstring(1, static_cast<wchar_t>(0x10FFFF)),
      std::wstring(1, static_cast<wchar_t>(0x110000)),
      std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF)),
      std::wstring(1, static_cast<wchar_t>(0x80000000u)),
      L"a" + std::wstring(1, static_cast<wchar_t>(0xD800)) + L"b",
      L"ab\u00e9" + std::wstring(1, static_cast<wchar_t>(0xDFFF)),
      L"x\U0001F600y",
  };
  std::wstring long_ascii(3000, L'q'), long_mixed;
  for (int i = 0; i < 700; ++i) long_mixed += L"a\u00e9\u3042";
  v.push_back(long_ascii);
  v.push_back(long_mixed);
  v.push_back(long_ascii + L"\u00e9");
  return v;
}

const wint_t kWideChars[] = {0,      L'a', 0x7F,   0x80,     0xE9,     0x130,      0x20AC,
                             0x3042, 0xCA, 0xD800, 0x10FFFF, 0x110000, 0x7FFFFFFF, WEOF};

const char *const kStringFormats[] = {
    "%ls",    "%S",      "%.0ls",     "%.1ls",    "%.2ls",  "%.3ls",    "%.4ls",
    "%.5ls",  "%.6ls",   "%.7ls",     "%.9ls",    "%.13ls", "%.1500ls", "%.2101ls",
    "[%7ls]", "[%-7ls]", "[%07.3ls]", "[%-9.4S]", "%*ls|",  "%.*ls|",
};

const char *const kCharFormats[] = {"%lc", "%C", "[%5lc]", "[%-4C]", "[%.0lc]", "[%03lc]"};

// Every format of the corpus, in the one pass and (by position) in the
// full pass, against glibc in the current locale.
void compare_all(const char *where) {
  SCOPED_TRACE(where);
  const std::vector<std::wstring> corpus = wide_corpus();
  for (size_t i = 0; i < corpus.size(); ++i) {
    const wchar_t *w = corpus[i].c_str();
    for (const char *fmt : kStringFormats) {
      SCOPED_TRACE(fmt);
      const bool star = strchr(fmt, '*') != nullptr;
      const outcome want = star ? by_glibc(fmt, 5, w) : by_glibc(fmt, w);
      EXPECT_EQ(star ? by_engine(fmt, 5, w) : by_engine(fmt, w), want) << "string #" << i;
      if (!star) {
        std::string by_position = fmt;
        by_position.replace(by_position.find('%'), 1, "%1$");
        EXPECT_EQ(by_engine(by_position.c_str(), w), want) << by_position << ", string #" << i;
      }
    }
  }
  for (const wint_t c : kWideChars) {
    for (const char *fmt : kCharFormats) {
      SCOPED_TRACE(fmt);
      EXPECT_EQ(by_engine(fmt, c), by_glibc(fmt, c)) << "character " << c;
    }
  }
}

// The locales, from the plain C one to a stateful multibyte encoding.
const char *const kLocales[] = {"C",
                                "C.UTF-8",
                                "en_US.UTF-8",
                                "tr_TR.ISO-8859-9",
                                "ja_JP.EUC-JP",
                                "zh_CN.GB18030",
                                "zh_HK.BIG5-HKSCS"};

TEST(PrintfWide, SameAsGlibcInEveryEncoding) {
  for (const char *name : kLocales) {
    if (!set_locale(name)) {
      missing_locale(name);
      continue;
    }
    compare_all(name);
  }
  setlocale(LC_ALL, "C");
}

// With a precision the array need not end in a NUL: no character past
// the ones that fill the precision is read (the sanitizer build sees any
// byte read past the block), whichever converter takes the text.
TEST(PrintfWide, PrecisionReadsNoFurtherThanItNeeds) {
  struct row {
    const char *locale;
    std::wstring chars; // the whole block, no NUL
    const char *fmt;
  };
  const row rows[] = {
      {"C", L"abc", "%.3ls"},
      {"C.UTF-8", L"abc", "%.3ls"},
      {"C.UTF-8", L"a\u00e9\u3042", "%.6ls"},
      {"C.UTF-8", L"\u00e9\u00e9", "%.3ls"},
      {"ja_JP.EUC-JP", L"ab\u3042", "%.4ls"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.locale) + " " + r.fmt);
    if (!set_locale(r.locale)) {
      missing_locale(r.locale);
      continue;
    }
    const std::unique_ptr<wchar_t[]> block(new wchar_t[r.chars.size()]);
    wmemcpy(block.get(), r.chars.data(), r.chars.size());
    // glibc's own answer from a terminated copy, which it may read further.
    EXPECT_EQ(by_engine(r.fmt, block.get()), by_glibc(r.fmt, r.chars.c_str()));
  }
  setlocale(LC_ALL, "C");
}

// Whether the C library converts C in the current locale. Under qemu-user
// a cross target's C library has no converter modules but its built-in
// UTF-8 and ASCII ones, and fails every other encoding's characters (the
// comparisons with it still hold; what is checked against known texts
// cannot).
bool converts(wchar_t c) {
  char buf[MB_LEN_MAX];
  mbstate_t state{};
  if (wcrtomb(buf, c, &state) != static_cast<size_t>(-1)) return true;
  printf("[  SKIPPED ] the C library has no converter for this locale's encoding here\n");
  return false;
}

// Into a caller's buffer: a text that does not fit moves to the heap, a
// failure leaves the buffer's length alone, and neither writes a byte past
// the room given, in the encodings the engine writes and in one it hands to
// the C library.
TEST(PrintfWide, NothingPastTheCallersRoom) {
  const std::wstring bad = L"ok" + std::wstring(1, static_cast<wchar_t>(0xD800));
  const std::wstring long_text(40, L'\u3042');
  for (const char *name : {"C.UTF-8", "ja_JP.EUC-JP"}) {
    SCOPED_TRACE(name);
    if (!set_locale(name)) {
      missing_locale(name);
      continue;
    }
    if (!converts(L'\u3042')) continue;
    const outcome want = by_glibc("%ls|%5lc", long_text.c_str(), static_cast<wint_t>(0x3042));
    for (size_t room : {size_t{0}, size_t{1}, size_t{8}, size_t{16}}) {
      char buf[48];
      memset(buf, 'Z', sizeof buf);
      size_t len = room;
      char *out = asnprintf(buf, &len, "%ls|%5lc", long_text.c_str(), static_cast<wint_t>(0x3042));
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::string(out, len), want.text);
      if (out != buf) free(out);
      for (size_t i = room; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 'Z') << "byte " << i;
      len = room;
      errno = 0;
      EXPECT_EQ(asnprintf(buf, &len, "ab%ls", bad.c_str()), nullptr);
      EXPECT_EQ(errno, EILSEQ);
      EXPECT_EQ(len, room);
      errno = 0;
      EXPECT_EQ(asnprintf(buf, &len, "%d%lc", 5, WEOF), nullptr);
      EXPECT_EQ(errno, EILSEQ);
      for (size_t i = room; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 'Z') << "byte " << i;
    }
  }
  setlocale(LC_ALL, "C");
}

// The C library's conversion of a text longer than its first buffer, with
// each allocation failing: ENOMEM and nothing kept.
TEST(PrintfWide, AllocationFailureWhileConverting) {
  if (!set_locale("ja_JP.EUC-JP")) {
    missing_locale("ja_JP.EUC-JP");
    return;
  }
  if (!converts(L'\u3042')) {
    setlocale(LC_ALL, "C");
    return;
  }
  std::wstring text;
  for (int i = 0; i < 500; ++i) text += L"a\u3042";
  const outcome want = by_glibc("%ls", text.c_str());
  ASSERT_EQ(want.err, 0);
  // A block kept by a failure shows as a leak in the sanitizer build.
  const long points = alloc_fail::sweep([&] {
    const printf_test::result r = printf_test::format("%ls", text.c_str());
    if (r.text)
      EXPECT_EQ(*r.text, want.text);
    else
      EXPECT_EQ(r.err, ENOMEM);
  });
  EXPECT_GE(points, 2); // the converter's block, the output
  setlocale(LC_ALL, "C");
}

// The pieces of a text between '|' bytes.
std::vector<std::string> pieces(const std::string &text) {
  std::vector<std::string> v(1);
  for (char c : text) {
    if (c == '|')
      v.emplace_back();
    else
      v.back() += c;
  }
  return v;
}

// Another thread switching the locale between UTF-8 and a single-byte one:
// each directive's text is the one of either locale (as with glibc, which
// asks the locale afresh for each), never a mix or a stale guess.
TEST(PrintfWide, ALocaleSwitchedByAnotherThread) {
  static const char *const kUtf8 = "en_US.UTF-8", *const kLatin = "tr_TR.ISO-8859-9";
  for (const char *name : {kUtf8, kLatin}) {
    SCOPED_TRACE(name);
    SKIP_WITHOUT_LOCALE(set_locale(name), "locale " << name << " cannot be loaded");
  }
  if (!converts(L'\u011f')) {
    setlocale(LC_ALL, "C");
    return;
  }
  const wchar_t *const text = L"\u00e9t\u00e9 \u0130";
  const wint_t c = 0x11F; // g with breve: in both
  const char *const fmt = "%ls|%lc|%.4ls|%S";
  set_locale(kUtf8);
  const std::vector<std::string> utf8 = pieces(by_glibc(fmt, text, c, text, text).text);
  set_locale(kLatin);
  const std::vector<std::string> latin = pieces(by_glibc(fmt, text, c, text, text).text);
  ASSERT_EQ(utf8.size(), 4u);
  ASSERT_EQ(latin.size(), 4u);
  std::atomic<bool> stop{false};
  GeneratedLocales where;
  std::thread switcher([&] {
    for (unsigned i = 0; !stop.load(std::memory_order_relaxed); ++i)
      setlocale(LC_ALL, i % 2 ? kUtf8 : kLatin);
  });
  int seen_utf8 = 0, seen_latin = 0;
  for (int i = 0; i < 20000 && (i < 2000 || seen_utf8 == 0 || seen_latin == 0); ++i) {
    const outcome got = by_engine(fmt, text, c, text, text);
    ASSERT_EQ(got.err, 0);
    const std::vector<std::string> p = pieces(got.text);
    ASSERT_EQ(p.size(), 4u);
    for (size_t k = 0; k < p.size(); ++k) {
      seen_utf8 += p[k] == utf8[k];
      seen_latin += p[k] == latin[k];
      ASSERT_TRUE(p[k] == utf8[k] || p[k] == latin[k])
          << "directive " << k << " of neither locale: " << testing::PrintToString(got);
    }
  }
  stop = true;
  switcher.join();
  setlocale(LC_ALL, "C");
}

} // namespace
