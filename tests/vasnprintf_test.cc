// vasnprintf: buffer handoff, engine-made directives, failures, and the
// output of every directive it hands on compared with glibc's snprintf.
#include <portkit/vasnprintf.h>

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <malloc.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>
#if defined(__SSE2__) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "printf-test-util.h"
#include "support/alloc-fail.h"
#include "support/locale-scope.h"
#include "support/printf-call.h"
#include "support/rounding-mode.h"

using printf_test::format;
using printf_test::format_in;
using printf_test::glibc;
using printf_test::heap_in_use;

// The C library's snprintf, counted: the library's calls bind to this
// one, so a directive handed on to the C library shows in the count.
static long g_snprintf_calls = 0;

extern "C" int snprintf(char *buf, size_t size, const char *fmt, ...) {
  ++g_snprintf_calls;
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(buf, size, fmt, ap);
  va_end(ap);
  return n;
}

namespace {

using printf_call::asnprintf;

TEST(Vasnprintf, EmptyFormatWithoutBuffer) {
  size_t len = 99;
  char *out = asnprintf(nullptr, &len, "");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(out[0], '\0');
  free(out);
}

// The library's own variadic form: vasnprintf's contract, argument for
// argument.
TEST(Asnprintf, IsVasnprintfWithItsArguments) {
  char buf[16];
  size_t len = sizeof buf;
  char *out = ::asnprintf(buf, &len, "%d-%s-%c", 5, "xy", 'z');
  EXPECT_EQ(out, buf);
  EXPECT_EQ(len, 6u);
  EXPECT_STREQ(out, "5-xy-z");
  len = sizeof buf;
  out = ::asnprintf(buf, &len, "%2$s%1$020d", 7, "long:");
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, buf);
  EXPECT_EQ(std::string(out, len), "long:00000000000000000007");
  free(out);
  const char *volatile gap = "%3$d"; // out of the compiler's sight
  len = sizeof buf;
  errno = 0;
  EXPECT_EQ(::asnprintf(buf, &len, gap, 1, 2, 3), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(len, sizeof buf);
}

TEST(Vasnprintf, ZeroSizedCallerBufferIsNeverUsed) {
  char buf[16];
  size_t len = 0;
  char *out = asnprintf(buf, &len, "ab");
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, buf);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(len, 2u);
  free(out);
}

TEST(Vasnprintf, CallerBufferKeptOnlyWithSpareByte) {
  char buf[2000];
  const std::string s1998(1998, 'x'), s1999(1999, 'y');
  {
    size_t len = sizeof buf;
    char *out = asnprintf(buf, &len, "%s", s1998.c_str());
    EXPECT_EQ(out, buf);
    EXPECT_EQ(len, 1998u);
    EXPECT_EQ(std::string(out), s1998);
  }
  {
    size_t len = sizeof buf;
    char *out = asnprintf(buf, &len, "%s", s1999.c_str());
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out, buf);
    EXPECT_EQ(len, 1999u);
    EXPECT_EQ(std::string(out), s1999);
    // Grown to 4000 for the retry, then given back.
    EXPECT_LT(malloc_usable_size(out), 4000u);
    free(out);
  }
  {
    // Literal text has no spare-byte rule: 1999 bytes and the NUL fit.
    size_t len = sizeof buf;
    char *out = asnprintf(buf, &len, s1999.c_str());
    EXPECT_EQ(out, buf);
    EXPECT_EQ(len, 1999u);
  }
  {
    // Text produced before a growth moves into the heap block.
    char small[8];
    size_t len = sizeof small;
    char *out = asnprintf(small, &len, "abc%sdef%d", "0123456789", 42);
    ASSERT_NE(out, small);
    EXPECT_STREQ(out, "abc0123456789def42");
    free(out);
  }
}

TEST(Vasnprintf, EngineMadeDirectives) {
  {
    int n = -1;
    EXPECT_EQ(format("abc%n", &n).text, "abc");
    EXPECT_EQ(n, 3);
  }
  {
    const std::string pad(300, '.');
    signed char hh = 0;
    short h = 0;
    int i = 0;
    long l = 0;
    long long ll = 0;
    EXPECT_EQ(format("%s%hhn%hn%n%ln%lln|%zn", pad.c_str(), &hh, &h, &i, &l, &ll, &l).text,
              pad + "|");
    EXPECT_EQ(hh, 44); // 300 mod 256
    EXPECT_EQ(h, 300);
    EXPECT_EQ(i, 300);
    EXPECT_EQ(ll, 300);
    EXPECT_EQ(l, 301); // the %zn after the '|'
  }
  {
    short h = 0;
    const std::string pad(70000, '.');
    EXPECT_TRUE(format("%s%hn", pad.c_str(), &h).text.has_value());
    EXPECT_EQ(h, static_cast<short>(70000 & 0xFFFF));
  }
  EXPECT_EQ(format("%5%").text, "%");
  EXPECT_EQ(format("%-#05%").text, "%");
  EXPECT_EQ(format("%*%%d", 5, 7).text, "%7"); // the '*' still takes its argument
  EXPECT_EQ(format("100%%").text, "100%");
}

TEST(Vasnprintf, Positional) {
  EXPECT_EQ(format("%2$d %1$d", 33, 55).text, "55 33");
  EXPECT_EQ(format("%1$s-%1$s-%2$c", "ab", 'z').text, "ab-ab-z");
  EXPECT_EQ(format("%3$*1$.*2$f|", 8, 2, 3.14159).text, "    3.14|");
  EXPECT_EQ(format("%2$d %d", 7, 9).text, "9 7");
  EXPECT_EQ(format("%d %Lf %f", 1, 2.5L, 3.0).text, "1 2.500000 3.000000");
}

TEST(Vasnprintf, NarrowIntegersAreTruncatedWhenFetched) {
  EXPECT_EQ(format("%hhd", 300).text, "44");
  EXPECT_EQ(format("%hhu", -1).text, "255");
  EXPECT_EQ(format("%hd", 70000).text, "4464");
  EXPECT_EQ(format("%hu", -1).text, "65535");
  EXPECT_EQ(format("%hhx %hhd", 0x1ff, 0x80).text, "ff -128");
}

TEST(Vasnprintf, PrecisionBoundsTheBytesRead) {
  // No NUL within reach: the precision alone ends the string (ASan would
  // report a read past the block).
  char *s = static_cast<char *>(malloc(3));
  ASSERT_NE(s, nullptr);
  memcpy(s, "abc", 3);
  EXPECT_EQ(format("[%.3s|%.2s|%-5.3s|%*.*s]", s, s, s, 4, 1, s).text, "[abc|ab|abc  |   a]");
  free(s);
}

TEST(Vasnprintf, HugeGPrecisionDropsItsZeros) {
  // glibc's text too (which takes it some 20 s): without '#' the zeros go.
  EXPECT_EQ(format("%.2147483647g|%-6.2147483646G|", 1.5, 0.25).text, "1.5|0.25  |");
}

TEST(Vasnprintf, NullStrings) {
  EXPECT_EQ(format("%s", static_cast<char *>(nullptr)).text, "(NULL)");
  EXPECT_EQ(format("%.3s", static_cast<char *>(nullptr)).text, "(NU");
  EXPECT_EQ(format("[%8s]", static_cast<char *>(nullptr)).text, "[  (NULL)]");
  EXPECT_EQ(format("%ls", static_cast<wchar_t *>(nullptr)).text, "(NULL)");
  EXPECT_EQ(
      format("%S|%-7.4S|", static_cast<wchar_t *>(nullptr), static_cast<wchar_t *>(nullptr)).text,
      "(NULL)|(NUL   |");
}

TEST(Vasnprintf, Failures) {
  struct {
    printf_test::result r;
    int err;
  } cases[] = {
      {format("%3$d", 1, 2, 3), EINVAL},  // a gap at positions 1 and 2
      {format("%y", 1), EINVAL},          // unknown conversion
      {format("abc%"), EINVAL},           // ends inside a directive
      {format("%1$d %1$s", 1), EINVAL},   // one position, two types
      {format("%ls", L"\u00e9"), EILSEQ}, // not encodable in the C locale
      {format("%lc", static_cast<wint_t>(0x100)), EILSEQ},
      {format("%99999999999999999999d", 1), EOVERFLOW}, // snprintf's own errno
      // glibc's snprintf gives 0 bytes here; a number is never empty.
      {format("%.2147483647F", 1.5), EOVERFLOW},
      {format("%.2147483647Le", 1.5L), EOVERFLOW},
      {format("%.2147483647a", 1.5), EOVERFLOW},
      {format("%#.2147483645g", 1.5), EOVERFLOW}, // all its digits, at once
      // Widths and precisions past INT_MAX, which glibc refuses likewise.
      {format("%.2147483648s", "abc"), EOVERFLOW},
      {format("%2147483648c", 'x'), EOVERFLOW},
      {format("%.2147483648g", 1.5), EOVERFLOW},
      {format("%-2147483648e", 1.5), EOVERFLOW},
      {format("%.99999999999999999999a", 1.5), EOVERFLOW}, // read saturating
      {format("%*d", INT_MIN, 1), EOVERFLOW},
  };
  for (const auto &c : cases) {
    EXPECT_FALSE(c.r.text.has_value());
    EXPECT_EQ(c.r.err, c.err); // -1 would mean *out_len was changed
  }
}

TEST(Vasnprintf, FarPositionFailsBeforeAllocating) {
  // Without a gap each directive names at most three positions.
  for (const char *fmt : {"%400000000$d", "%1$*400000000$d", "%d %5000000000$s", "%4$d"}) {
    SCOPED_TRACE(fmt);
    char buf[64];
    size_t len = sizeof buf;
    alloc_fail::reset();
    errno = 0;
    EXPECT_EQ(asnprintf(buf, &len, fmt, 1, 2, 3, 4), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(alloc_fail::count(), 0);
  }
  // Three positions for one directive is no gap.
  EXPECT_EQ(format("%3$*1$.*2$d|", 6, 3, 7).text, "   007|");
}

// Only a long double that this target's converter does not read yet is
// handed to the C library.
TEST(Vasnprintf, FailureLeavesCallerBufferAndLength) {
  char buf[64];
  size_t len = sizeof buf;
  errno = 0;
  // The first directives grow the output past the caller buffer; then
  // the wide string fails.
  EXPECT_EQ(asnprintf(buf, &len, "%100d%ls", 5, L"\u0100"), nullptr);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(len, sizeof buf);
}

TEST(Vasnprintf, ErrnoRestoredAfterSuccess) {
  errno = 1234;
  size_t len = 0;
  char *out = asnprintf(nullptr, &len, "%d %s %f %Lf %Lf", 1, "two", 3.0, 4.0L, 0.0L);
  const int err = errno;
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "1 two 3.000000 4.000000 0.000000");
  EXPECT_EQ(err, 1234);
  free(out);
}

TEST(Vasnprintf, SpecialPathOnlyForLongDouble) {
  volatile double zero = 0.0;
  EXPECT_EQ(format("%Lf", 0.0L).text, "0.000000");
  EXPECT_EQ(format("%Lf", 12.75L).text, "12.750000");
  EXPECT_EQ(format("%f", 1.0 / zero).text, "inf");
  EXPECT_EQ(format("%Lf", -(0.0L)).text, "-0.000000");
  EXPECT_EQ(format("%+f", -static_cast<double>(NAN)).text, "-nan"); // glibc's own text for double
  EXPECT_EQ(format("%+Lf", -static_cast<long double>(NAN)).text, "nan");
}

TEST(Vasnprintf, LargeSpecialTextAndItsFailure) {
  const std::string expected = "0." + std::string(1000, '0');
  EXPECT_EQ(format("%.1000Lf", 0.0L).text, expected);
  // The special text's block is freed when the output cannot grow for it.
  const long points = alloc_fail::sweep([&] {
    const size_t before = heap_in_use();
    size_t len = 0;
    errno = 0;
    char *out = asnprintf(nullptr, &len, "%.1000Lf", 0.0L);
    const int err = errno;
    if (out == nullptr) {
      EXPECT_EQ(err, ENOMEM);
      EXPECT_EQ(heap_in_use(), before);
    } else {
      EXPECT_EQ(std::string(out, len), expected);
      free(out);
    }
  });
  EXPECT_GE(points, 2); // the special block, then the output
}

// A format that grows both parser tables (more than seven directives and
// slots), needs a heap rebuilt-directive buffer (a precision text longer
// than 4000 bytes), a heap special-value block, and output beyond the
// caller's buffer. Leaks show up in the leak checker of the ASan build
// (glibc's own caches make a heap count useless here).
TEST(Vasnprintf, AllocationFailureSweep) {
  // The position at the end makes the one pass give up after it has done
  // (and allocated for) everything else.
  std::string fmt = "%d %d %d %d %d %d %d %d %s|";
  fmt += "%." + std::string(4100, '0') + "3d|"; // precision 3
  fmt += "%.800Le|%x|%13$a";
  const std::string expected = "1 2 3 4 5 6 7 8 " + std::string(100, 's') + "|042|0." +
                               std::string(800, '0') + "e+00|ff|0x1p+0";
  char buf[64];
  const std::string s(100, 's');
  const long points = alloc_fail::sweep([&] {
    size_t len = sizeof buf;
    errno = 4321;
    char *out =
        asnprintf(buf, &len, fmt.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, s.c_str(), 42, 0.0L, 255, 1.0);
    const int err = errno;
    if (out == nullptr) {
      EXPECT_EQ(err, ENOMEM);
      EXPECT_EQ(len, sizeof buf);
    } else {
      // Only the final shrink may fail without failing the call, and then
      // the caller's errno must not show its ENOMEM.
      EXPECT_EQ(err, 4321);
      EXPECT_EQ(std::string(out, len), expected);
      EXPECT_NE(out, buf);
      free(out);
    }
  });
  EXPECT_GE(points, 6);
}

// Every directive is converted here, with no snprintf call; a directive
// handed on to the C library shows here.
TEST(Vasnprintf, NoDirectiveReachesTheCLibrary) {
  int n;
  const struct {
    const char *fmt;
    bool native;
  } cases[] = {
      {"%d", true},    {"%-+ #012.5i", true}, {"%hhu", true},  {"%llx", true},   {"%jo", true},
      {"%zX", true},   {"%Ld", true},         {"%*.*d", true}, {"%c", true},     {"%-5s", true},
      {"%.3s", true},  {"%p", true},          {"%%", true},    {"%n", true},     {"%f", true},
      {"%#.0e", true}, {"%+G", true},         {"%lf", true},   {"%10.3F", true}, {"%'d", true},
      {"%Id", true},   {"%'f", true},         {"%lc", true},   {"%ls", true},    {"%C", true},
      {"%S", true},    {"%a", true},          {"%A", true},    {"%Lf", true},    {"%Lg", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fmt);
    const std::string fmt = c.fmt;
    const bool stars = fmt.find('*') != std::string::npos;
    const char *const str = "text";
    g_snprintf_calls = 0;
    printf_test::result r;
    if (fmt == "%n")
      r = format(c.fmt, &n);
    else if (stars)
      r = format(c.fmt, 8, 3, 42);
    else if (fmt.find_first_of("feEgGaAF") != std::string::npos &&
             fmt.find('L') == std::string::npos)
      r = format(c.fmt, 1.25);
    else if (fmt.find('L') != std::string::npos && fmt.find_first_of("fg") != std::string::npos)
      r = format(c.fmt, 1.25L);
    else if (fmt.find_first_of("sS") != std::string::npos)
      r = format(c.fmt, fmt.find_first_of("lS") != std::string::npos
                            ? static_cast<const void *>(L"wide")
                            : static_cast<const void *>(str));
    else
      r = format(c.fmt, 65LL);
    EXPECT_TRUE(r.text.has_value());
    EXPECT_EQ(g_snprintf_calls == 0, c.native) << g_snprintf_calls << " snprintf calls";
  }
}

// --- Differential: every directive, whether the engine converts it or
// hands it to snprintf, must give glibc's text byte for byte. ---

const char *const kFlagChars = "-+ #0'I";

// Every combination of the seven flags.
std::vector<std::string> all_flag_sets() {
  std::vector<std::string> sets;
  for (unsigned mask = 0; mask < 128; ++mask) {
    std::string s;
    for (unsigned b = 0; b < 7; ++b)
      if (mask & (1u << b)) s += kFlagChars[b];
    sets.push_back(s);
  }
  return sets;
}

// Each flag alone, none, all, and the pairs whose interplay matters.
const std::vector<std::string> kSomeFlagSets = {"",  "-",  "+",  " ",  "#",  "0",      "'",
                                                "I", "-0", "+ ", "#0", "+0", "-+ #0'I"};

struct shape {
  const char *width;     // "", digits or "*"
  const char *precision; // "", ".", ".digits" or ".*"
};

const shape kShapes[] = {{"", ""},     {"7", ""}, {"", "."},  {"", ".3"},
                         {"12", ".5"}, {"*", ""}, {"", ".*"}, {"*", ".*"}};
const int kStarWidths[] = {6, -6};
const int kStarPrecisions[] = {2, -1};

int g_compared = 0;

// Where this library differs from glibc by design, glibc is asked for the
// same text with other flags and another value (see the tests below).
template <class T> struct peer {
  std::string flags;
  T value;
};

// Compares ours with glibc for one sequential directive and, rebuilt with
// explicit positions, for its positional twin.
template <class T>
void compare(const std::string &flags, const shape &sh, const std::string &conv, T value,
             const peer<T> *other = nullptr) {
  const bool ws = sh.width[0] == '*', ps = sh.precision[0] == '.' && sh.precision[1] == '*';
  const std::string tail = std::string(ws ? "*" : sh.width) + sh.precision + conv + ">";
  const std::string seq = "<%" + flags + tail;
  const std::string peer_seq = "<%" + (other ? other->flags : flags) + tail;
  const T peer_value = other ? other->value : value;
  std::string pos = "<%" + std::to_string(1 + ws + ps) + "$" + flags;
  pos += ws ? std::string("*1$") : std::string(sh.width);
  pos += ps ? ".*" + std::to_string(1 + ws) + "$" : std::string(sh.precision);
  pos += conv + ">";
  for (int w : kStarWidths) {
    for (int p : kStarPrecisions) {
      std::optional<std::string> want, got, got_pos;
      if (ws && ps) {
        want = glibc(peer_seq.c_str(), w, p, peer_value);
        got = format(seq.c_str(), w, p, value).text;
        got_pos = format(pos.c_str(), w, p, value).text;
      } else if (ws || ps) {
        const int star = ws ? w : p;
        want = glibc(peer_seq.c_str(), star, peer_value);
        got = format(seq.c_str(), star, value).text;
        got_pos = format(pos.c_str(), star, value).text;
      } else {
        want = glibc(peer_seq.c_str(), peer_value);
        got = format(seq.c_str(), value).text;
        got_pos = format(pos.c_str(), value).text;
      }
      ++g_compared;
      ASSERT_EQ(got, want) << seq;
      ASSERT_EQ(got_pos, want) << pos;
      if (!ps) break; // one precision is enough without '*'
    }
    if (!ws) break;
  }
}

// All flag combinations for the first conversion of a family (FULL), a
// representative set for the others.
template <class T>
void sweep_all(const std::string &conv, const std::vector<T> &values, bool full = false) {
  static const std::vector<std::string> every = all_flag_sets();
  for (const auto &f : full ? every : kSomeFlagSets)
    for (const auto &sh : kShapes)
      for (const T &v : values) {
        compare<T>(f, sh, conv, v);
        if (::testing::Test::HasFatalFailure()) return;
      }
}

TEST(VasnprintfVsGlibc, Integers) {
  const std::vector<int> ints = {0, 7, -42, INT_MAX, INT_MIN, 300, -129};
  sweep_all<int>("d", ints, true);
  sweep_all<int>("x", ints, true);
  for (const char *c : {"i", "o", "u", "X", "hhd", "hhu", "hd", "hx", "hhX", "hho"})
    sweep_all<int>(c, ints);
  // Each size modifier with its own type, whose width is the target's.
  const std::vector<long> longs = {0, -1, LONG_MAX, LONG_MIN, 1234567890};
  for (const char *c : {"ld", "li", "lo", "lu", "lx", "lX"}) sweep_all<long>(c, longs);
  const std::vector<intmax_t> intmaxes = {0, -1, INTMAX_MAX, INTMAX_MIN, 1234567890123};
  for (const char *c : {"jd", "ju"}) sweep_all<intmax_t>(c, intmaxes);
  const std::vector<ssize_t> sizes = {0, -1, SSIZE_MAX, -SSIZE_MAX - 1, 1234567890};
  for (const char *c : {"zd", "zu", "Zu"}) sweep_all<ssize_t>(c, sizes);
  const std::vector<ptrdiff_t> diffs = {0, -1, PTRDIFF_MAX, PTRDIFF_MIN, 1234567890};
  for (const char *c : {"td", "tx"}) sweep_all<ptrdiff_t>(c, diffs);
  const std::vector<long long> llongs = {0, -1, LLONG_MAX, LLONG_MIN};
  for (const char *c : {"lld", "llu", "llx", "Ld", "Lo", "qd"}) {
    if (c[0] == 'q') continue; // 'q' is no size modifier here (EINVAL), unlike glibc
    sweep_all<long long>(c, llongs);
  }
  EXPECT_GT(g_compared, 0);
}

TEST(VasnprintfVsGlibc, CharactersStringsPointers) {
  sweep_all<int>("c", {'a', ' ', 0, 255}, true);
  sweep_all<wint_t>("lc", {L'a', L'~'});
  sweep_all<wint_t>("C", {L'z'});
  sweep_all<const char *>("s", {"", "a", "hello, world"}, true);
  sweep_all<const wchar_t *>("ls", {L"", L"wide text"});
  sweep_all<const wchar_t *>("S", {L"xyz"});
  int x;
  sweep_all<void *>("p", {nullptr, &x, reinterpret_cast<void *>(uintptr_t{0xdeadbeef})});
}

TEST(VasnprintfVsGlibc, NullStringIsOurs) {
  // Differs by design: a null string prints as "(NULL)" with the
  // directive's width and precision, where glibc prints "(null)" or
  // nothing. Expectation: exactly glibc's text for the string "(NULL)".
  for (const auto &f : all_flag_sets())
    for (const auto &sh : kShapes) {
      const peer<const char *> other{f, "(NULL)"};
      compare<const char *>(f, sh, "s", nullptr, &other);
      if (HasFatalFailure()) return;
      const peer<const wchar_t *> wide{f, L"(NULL)"};
      compare<const wchar_t *>(f, sh, "ls", nullptr, &wide);
      if (HasFatalFailure()) return;
    }
}

TEST(VasnprintfVsGlibc, Doubles) {
  volatile double zero = 0.0;
  const double inf = 1.0 / zero;
  const std::vector<double> values = {0.0, -0.0, 1.5,  -123.456, 1e300, 5e-324,
                                      0.1, inf,  -inf, NAN,      -NAN,  999.996};
  for (const char *c : {"f", "e", "g", "a"}) sweep_all<double>(c, values, true);
  for (const char *c : {"F", "E", "G", "A", "lf", "le", "lg", "la"}) sweep_all<double>(c, values);
}

// Doubles where digits are hard to get right: the extremes, subnormals,
// powers of ten, ties at the rounding digit, values whose rounding carries
// into a new digit (and so changes the style of 'g'), and generated bit
// patterns of every magnitude; in precisions from 0 to several hundred
// (the exact expansion), with the flags that change the digits.
std::vector<double> hard_doubles() {
  std::vector<double> v = {DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           -DBL_MIN,
                           DBL_TRUE_MIN,
                           2.2250738585072009e-308,
                           4.9406564584124654e-320,
                           0.125,
                           0.375,
                           2.5,
                           3.5,
                           -2.5,
                           0.5,
                           1.5,
                           2.675,
                           1e15 + 0.5,
                           9.5,
                           0.05,
                           0.95,
                           9.996,
                           99.996,
                           999.5,
                           999999.6,
                           9999999.5,
                           0.0009996,
                           0.00009996,
                           123456789012345678.0,
                           4503599627370497.5,
                           9007199254740993.0,
                           0x1p52,
                           0x1p63,
                           0x1p64,
                           0x1.fffffffffffffp-1};
  for (int e = -30; e <= 30; ++e) v.push_back(std::pow(10.0, e));
  for (int e = 290; e <= 308; e += 6) v.push_back(std::pow(10.0, e));
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 150; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    double d;
    uint64_t bits = x & ~(uint64_t{0x7FF} << 52);
    bits |= static_cast<uint64_t>(i % 2 ? 1023 + (i * 7) % 140 - 70 : (i * 13) % 2047)
            << 52; // near 1, and anywhere
    memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) v.push_back(d);
  }
  return v;
}

TEST(VasnprintfVsGlibc, HardDoubles) {
  const std::vector<double> values = hard_doubles();
  const char *const precisions[] = {"",    ".0",  ".1",  ".2",  ".3", ".15",
                                    ".16", ".17", ".18", ".25", ".40"};
  for (const char *conv : {"f", "e", "g", "E", "G", "F"})
    for (const char *prec : precisions)
      for (const char *flags : {"", "#", "+0", "-#", " 0#"})
        for (const double v : values) {
          const std::string fmt = std::string("<%") + flags + "24" + prec + conv + ">";
          ASSERT_EQ(format(fmt.c_str(), v).text, glibc(fmt.c_str(), v)) << fmt << " of " << v;
        }
  // The exact expansion, on the stack and (past 1000 bytes) in a heap body.
  for (const char *fmt : {"%.300f", "%.700f", "%.1100f", "%.500e", "%.767e", "%#.500g", "%.800g",
                          "%.1200g", "%-1300.1074f", "%+#.1200e"})
    for (const double v : values)
      ASSERT_EQ(format(fmt, v).text, glibc(fmt, v)) << fmt << " of " << v;
}

// Other rounding modes, and a radix character other than '.': converted
// here all the same, rounded in the caller's mode, the C library's text.
TEST(VasnprintfVsGlibc, DoublesUnderOtherRoundingModes) {
  PORTKIT_SKIP_UNLESS_ROUNDING_MODES();
  const std::vector<double> values = {0.125,    2.5,     -2.5,  0.1,   1.0 / 3,
                                      -2.0 / 3, 999.996, 1e300, 5e-324};
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(fesetround(mode), 0);
    for (const char *fmt : {"%.2f", "%.0f", "%e", "%.3e", "%g", "%#.4G", "%.20f"})
      for (const double v : values) {
        g_snprintf_calls = 0;
        const printf_test::result r = format(fmt, v);
        const long calls = g_snprintf_calls;
        const std::optional<std::string> want = glibc(fmt, v);
        fesetround(FE_TONEAREST);
        EXPECT_EQ(r.text, want) << fmt << " of " << v << " in rounding mode " << mode;
        EXPECT_EQ(calls, 0) << fmt;
        ASSERT_EQ(fesetround(mode), 0);
      }
  }
  fesetround(FE_TONEAREST);
  // Back to nearest: converted here again, and rounded to nearest.
  g_snprintf_calls = 0;
  EXPECT_EQ(format("%.2f|%.0f", 0.125, 2.5).text, "0.12|2");
  EXPECT_EQ(g_snprintf_calls, 0);
}

#if defined(__SSE2__) && defined(__x86_64__)
// Denormals flushed to zero and read as zero, as in a program built with
// -Ofast (which tests/vasnprintf-fast-math.cc is): no digit changes.
TEST(VasnprintfVsGlibc, DoublesWhileDenormalsAreFlushed) {
  const double values[] = {DBL_TRUE_MIN, 2.2250738585072009e-308, -1e-310, 1.5};
  const unsigned csr = _mm_getcsr();
  for (const unsigned bits : {0x8040u, 0x0040u, 0x8000u}) { // both, DAZ, FTZ
    _mm_setcsr(csr | bits);
    std::vector<std::pair<printf_test::result, std::optional<std::string>>> got;
    for (const char *fmt : {"%e", "%g", "%.3e", "%f|%d"})
      for (const double v : values) got.emplace_back(format(fmt, v, 1), glibc(fmt, v, 1));
    _mm_setcsr(csr);
    for (const auto &[r, want] : got) EXPECT_EQ(r.text, want) << "MXCSR bits " << bits;
  }
  EXPECT_EQ(format("%e", DBL_TRUE_MIN).text, "4.940656e-324");
}
#endif

TEST(VasnprintfVsGlibc, DoublesUnderACommaRadix) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string dir(exe, static_cast<size_t>(n));
  for (int up = 0; up < 2; ++up) dir.erase(dir.rfind('/'));
  dir += "/locale";
  SKIP_WITHOUT_LOCALE(access((dir + "/de_DE.utf8/LC_NUMERIC").c_str(), R_OK) == 0,
                      "no comma-radix locale in " << dir
                                                  << " (the build generates it with localedef)");
  setenv("LOCPATH", dir.c_str(), 1);
  ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.utf8"), nullptr);
  const char *const fmt = "%.2f|%e|%g|%#.0f|%d|%s";
  g_snprintf_calls = 0;
  const printf_test::result r = format(fmt, 1.5, 1234.5, 0.25, 3.0, 7, "x");
  const long calls = g_snprintf_calls;
  const std::optional<std::string> want = glibc(fmt, 1.5, 1234.5, 0.25, 3.0, 7, "x");
  // The radix and the grouping are read when first needed, in either order.
  const char *const grouping_first = "%'d|%'.1f|%.2f", *const radix_first = "%.2f|%'d|%'.1f";
  EXPECT_EQ(format(grouping_first, 1234567, 12345.25, 0.5).text,
            glibc(grouping_first, 1234567, 12345.25, 0.5));
  EXPECT_EQ(format(radix_first, 0.5, 1234567, 12345.25).text,
            glibc(radix_first, 0.5, 1234567, 12345.25));
  setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(r.text, want);
  EXPECT_EQ(r.text, "1,50|1,234500e+03|0,25|3,|7|x");
  EXPECT_EQ(calls, 0);
}

TEST(VasnprintfVsGlibc, FiniteLongDoubles) {
  const std::vector<long double> values = {1.5L, -123.456L, 0.1L, 999.95L, 999.996L, 1e300L};
  sweep_all<long double>("Lf", values, true);
  for (const char *c : {"LF", "Le", "LE", "Lg", "LG", "La", "LA", "llf", "lle"})
    sweep_all<long double>(c, values);
  // The extremes in the conversions that print them briefly.
  // 1e-4000 only where the exponent reaches it.
  std::vector<long double> extremes = {LDBL_MAX, -LDBL_MIN, LDBL_TRUE_MIN};
#if LDBL_MIN_10_EXP < -4000
  extremes.push_back(1e-4000L);
#endif
  for (const char *c : {"Le", "LG", "La", "LA"}) sweep_all<long double>(c, extremes);
}

TEST(VasnprintfVsGlibc, LongDoubleZerosAndInfinitiesAgree) {
  // Produced by this library, yet the same text as glibc's.
  volatile long double zero = 0.0L;
  const long double inf = 1.0L / zero;
  for (const char *c : {"Lf", "Le", "Lg", "La"})
    sweep_all<long double>(c, {0.0L, -0.0L, inf, -inf}, true);
  for (const char *c : {"LF", "LE", "LG", "LA"})
    sweep_all<long double>(c, {0.0L, -0.0L, inf, -inf});
}

TEST(VasnprintfVsGlibc, LongDoubleNanIsOurs) {
  // Differs by design: a long double NaN never shows a sign, whatever its
  // sign bit and the '+' and ' ' flags. Expectation: glibc's text for a
  // positive NaN with those two flags dropped.
  const long double nan = NAN;
  for (const long double x : {nan, -nan})
    for (const char *c : {"Lf", "LF", "Le", "LE", "Lg", "LG", "La", "LA"})
      for (const auto &f : kSomeFlagSets)
        for (const auto &sh : kShapes) {
          std::string unsigned_flags;
          for (char ch : f)
            if (ch != '+' && ch != ' ') unsigned_flags += ch;
          const peer<long double> other{unsigned_flags, nan};
          compare<long double>(f, sh, c, x, &other);
          if (HasFatalFailure()) return;
        }
}

TEST(VasnprintfVsGlibc, MixedFormats) {
  // Whole formats with literal text, several directives and reuse.
  EXPECT_EQ(
      format("x=%d, y=%-8.3f|%s|%c%%%5.2s|%#x|%lu", 12, 3.14159, "str", 'Q', "abcdef", 255, 9UL)
          .text,
      glibc("x=%d, y=%-8.3f|%s|%c%%%5.2s|%#x|%lu", 12, 3.14159, "str", 'Q', "abcdef", 255, 9UL));
  EXPECT_EQ(format("%3$s %1$s %2$s", "a", "b", "c").text, glibc("%3$s %1$s %2$s", "a", "b", "c"));
  const std::string wide(5000, 'w');
  EXPECT_EQ(format("%s|%-6000s|%.4000d", wide.c_str(), "x", 1).text,
            glibc("%s|%-6000s|%.4000d", wide.c_str(), "x", 1));
}

// --- The one pass and its restart onto the full pass. A format without
// positions is produced in one pass until a directive it does not take;
// its positional twin always goes through the full pass. The two must
// agree on the text and on where it lands, for every caller buffer size
// around the result. ---

// One call of FMT into a caller buffer of SIZE bytes (none when SIZE is
// SIZE_MAX), as text and placement.
template <class... Args> printf_test::result sized(size_t size, const char *fmt, Args... args) {
  if (size == SIZE_MAX) return format(fmt, args...);
  std::vector<char> buf(size + 1);
  return format_in(buf.data(), size, fmt, args...);
}

template <class... Args>
void same_in_both_passes(const char *seq, const char *pos, const char *want, Args... args) {
  SCOPED_TRACE(seq);
  const size_t n = strlen(want);
  for (size_t size = 0; size <= n + 3; ++size) {
    const printf_test::result a = sized(size, seq, args...), b = sized(size, pos, args...);
    ASSERT_EQ(a.text, want) << "buffer of " << size;
    ASSERT_EQ(b.text, want) << "buffer of " << size;
    ASSERT_EQ(a.in_caller_buffer, b.in_caller_buffer) << "buffer of " << size;
    // Room for the NUL at least, and one spare byte at most after a directive.
    if (size <= n || size >= n + 2) {
      ASSERT_EQ(a.in_caller_buffer, size > n) << "buffer of " << size;
    }
  }
  ASSERT_EQ(sized(SIZE_MAX, seq, args...).text, want);
}

TEST(VasnprintfOnePass, RestartPointsAgreeWithTheFullPass) {
  volatile double zero = 0.0;
  // Entirely in one pass, natives of every converter.
  same_in_both_passes("a%db%-5sc%%%03xd%pe%+.2f|%c", "a%1$db%2$-5sc%%%3$03xd%4$pe%5$+.2f|%6$c",
                      "a-7bxy   c%0ffd(nil)e+2.50|z", -7, "xy", 255, static_cast<void *>(nullptr),
                      2.5, 'z');
  // Widths and the '-' flag, of the directives the one pass reads itself.
  same_in_both_passes("%7d|%-6s|%3c|%-4lx|%12lu", "%1$7d|%2$-6s|%3$3c|%4$-4lx|%5$12lu",
                      "    -42|ab    |  z|ff  |         123", -42, "ab", 'z', 255L, 123UL);
  same_in_both_passes("%.2f|%8.3e|%-9g|%lf|%5.f", "%1$.2f|%2$8.3e|%3$-9g|%4$lf|%5$5.f",
                      "3.14|1.000e+03|0.25     |-1.500000|    2", 3.14159, 1000.0, 0.25, -1.5, 2.5);
  // A long double zero is taken; a finite one, after native ones, is not.
  same_in_both_passes("%d %Lf %s", "%1$d %2$Lf %3$s", "1 0.000000 s", 1, 0.0L, "s");
  same_in_both_passes("%d|%s|%.1Lf|%x", "%1$d|%2$s|%3$.1Lf|%4$x", "12|ab|2.5|1f", 12, "ab", 2.5L,
                      31);
  // After native ones: a wide string, "%a", the apostrophe flag, an
  // infinity's "%a" with stars.
  same_in_both_passes("%5d:%ls:%d", "%1$5d:%2$ls:%3$d", "   42:wide:7", 42, L"wide", 7);
  same_in_both_passes("%s%a", "%1$s%2$a", "x0x1p+0", "x", 1.0);
  same_in_both_passes("%*d|%'d", "%2$*1$d|%3$'d", "    9|1000", 5, 9, 1000);
  same_in_both_passes("%.*s%*a", "%2$.*1$s%4$*3$a", "ab  inf", 2, "abc", 5, 1.0 / zero);
  // Long outputs, grown on the heap by the one pass before it gives up.
  const std::string big(300, 'b');
  same_in_both_passes("%s%d%ls", "%1$s%2$d%3$ls", (big + "5w").c_str(), big.c_str(), 5, L"w");
}

// Grouped decimal integers, which the one pass writes itself, at every
// buffer size around their length: a one-byte and a three-byte separator.
TEST(VasnprintfOnePass, GroupedIntegersAgreeWithTheFullPass) {
  if (set_locale("de_DE.utf8"))
    same_in_both_passes("%'d|%-'12ld|%'-9u|%''7d|%'lld", "%1$'d|%2$-'12ld|%3$'-9u|%4$''7d|%5$'lld",
                        "-2.147.483.648|1.234.567   |999      |  1.000|0", INT_MIN, 1234567L, 999u,
                        1000, 0LL);
  else
    missing_locale("de_DE.utf8");
  if (set_locale("fr_FR.utf8"))
    same_in_both_passes("%'d|%'14lu", "%1$'d|%2$'14lu", "-65\u202f536|18\u202f446\u202f744", -65536,
                        18446744UL);
  else
    missing_locale("fr_FR.utf8");
  setlocale(LC_ALL, "C");
}

TEST(VasnprintfOnePass, ManySequentialDirectivesNeedNoTables) {
  // The full pass would move both parser tables to the heap.
  char buf[64];
  size_t len = sizeof buf;
  alloc_fail::reset();
  char *out =
      asnprintf(buf, &len, "%d%d%d%d%d%d%d%d%d%d|%*.*f", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 1, 2.25);
  EXPECT_EQ(alloc_fail::count(), 0);
  EXPECT_EQ(out, buf);
  EXPECT_STREQ(out, "0123456789|   2.2");
}

TEST(VasnprintfOnePass, PositionAfterSequentialDirectives) {
  // The one pass has already produced "1 two " when it meets the position.
  EXPECT_EQ(format("%d %s %2$s %1$d", 1, "two").text, "1 two two 1");
  // A '*' position: the width and the value share the third argument.
  EXPECT_EQ(format("%d %s %*3$d|", 1, "x", 4).text, "1 x    4|");
  char buf[8];
  const printf_test::result r = format_in(buf, sizeof buf, "%d%d%1$d", 12, 34);
  EXPECT_EQ(r.text, "123412");
  EXPECT_EQ(format("%d %5$d", 1, 2).err, EINVAL); // a gap, found only by the full pass
}

TEST(VasnprintfOnePass, CountsAreStoredOnceAndRight) {
  // A count before a restart: the full pass stores it.
  {
    int n = -1;
    EXPECT_EQ(format("ab%ncd%2$d", &n, 5).text, "abcd5");
    EXPECT_EQ(n, 2);
  }
  {
    long n = -1;
    EXPECT_EQ(format("%d%ln%2$d", 5, &n).err, EINVAL); // the count's slot is no int
    EXPECT_EQ(n, -1);
  }
  {
    int n = -1, m = -1;
    EXPECT_EQ(format("%s%n%1$s%n", "xyz", &n, &m).text, "xyzxyz"); // a position after the count
    EXPECT_EQ(n, 3);
    EXPECT_EQ(m, 6);
  }
  // A malformed directive after a count: nothing is stored, as the full
  // pass rejects the format before it produces anything.
  {
    int n = -1;
    const printf_test::result r = format("abc%n%y", &n);
    EXPECT_FALSE(r.text.has_value());
    EXPECT_EQ(r.err, EINVAL);
    EXPECT_EQ(n, -1);
  }
  // Counts in a format the one pass takes whole, and a failure after one.
  {
    signed char hh = 0;
    int n = 0;
    const std::string pad(300, '.');
    g_snprintf_calls = 0;
    EXPECT_EQ(format("%s%hhn%d%n", pad.c_str(), &hh, 7, &n).text, pad + "7");
    EXPECT_EQ(hh, 44);
    EXPECT_EQ(n, 301);
    EXPECT_EQ(g_snprintf_calls, 0);
    n = 0;
    const printf_test::result r = format("ab%n%*d", &n, INT_MIN, 1);
    EXPECT_EQ(r.err, EOVERFLOW);
    EXPECT_EQ(n, 2);
  }
  // A native failure before a malformed directive: the full pass decides.
  EXPECT_EQ(format("%*d%y", INT_MIN, 1).err, EINVAL);
  EXPECT_EQ(format("%*d%d", INT_MIN, 1, 2).err, EOVERFLOW);
}

TEST(VasnprintfOnePass, ErrnoOfTheCallerSurvivesARestart) {
  errno = 777;
  size_t len = 0;
  char *out = asnprintf(nullptr, &len, "%d%a", 1, 1.0);
  const int err = errno;
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "10x1p+0");
  EXPECT_EQ(err, 777);
  free(out);
}

// One errno for one condition: a text of more than INT_MAX - 2 bytes fails
// with EOVERFLOW whichever converter would produce it, before any of it is
// made.
TEST(VasnprintfOnePass, OneLimitForEveryDirective) {
  for (const char *fmt : {"%*d", "%*s", "%*f", "%*Lf", "%*La", "%*a", "%*ls", "%*e"}) {
    SCOPED_TRACE(fmt);
    const std::string f = fmt;
    printf_test::result r;
    if (f.find('L') != std::string::npos)
      r = format(fmt, INT_MIN, f == "%*Lf" ? 0.0L : 1.5L);
    else if (f == "%*s")
      r = format(fmt, INT_MIN, "x");
    else if (f == "%*ls")
      r = format(fmt, INT_MIN, L"x");
    else if (f == "%*d")
      r = format(fmt, INT_MIN, 1);
    else
      r = format(fmt, INT_MIN, 1.5);
    EXPECT_FALSE(r.text.has_value());
    EXPECT_EQ(r.err, EOVERFLOW);
  }
  for (const char *fmt : {"%2147483648Lf", "%2147483647Lf", "%.2147483647Le"}) {
    const printf_test::result r = format(fmt, 0.0L);
    EXPECT_FALSE(r.text.has_value()) << fmt;
    EXPECT_EQ(r.err, EOVERFLOW) << fmt;
  }
}

} // namespace
