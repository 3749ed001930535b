#include <portkit/mbuiter.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include "support/locale-scope.h"

// No encoding this C library offers as a locale returns "incomplete" for a
// string's last bytes (the terminator among them makes them invalid), so
// an encoding that does is simulated: while g_incomplete_lead is set, a
// conversion that starts at that byte half-consumes it and reports the
// sequence incomplete, and a conversion in that half-done state drops it
// and reports an invalid byte. Everything else is the C library's.
namespace {
char g_incomplete_lead = 0;
}

extern "C" size_t mbrtowc(wchar_t *pwc, const char *s, size_t n, mbstate_t *ps) {
  static auto real = reinterpret_cast<size_t (*)(wchar_t *, const char *, size_t, mbstate_t *)>(
      dlsym(RTLD_NEXT, "mbrtowc"));
  if (g_incomplete_lead != 0 && s != nullptr && ps != nullptr) {
    if (!mbsinit(ps)) {
      memset(ps, 0, sizeof *ps);
      return static_cast<size_t>(-1);
    }
    if (*s == g_incomplete_lead) {
      memset(ps, 0, sizeof *ps);
      ps->__count = 1;
      return static_cast<size_t>(-2);
    }
  }
  return real(pwc, s, n, ps);
}

namespace {

struct Char {
  std::string bytes;
  bool valid;
  wchar_t wc;
  bool operator==(const Char &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Char &c) {
  os << (c.valid ? "valid " : "invalid ") << c.bytes.size() << " bytes";
  if (c.valid) os << " U+" << std::hex << unsigned(c.wc) << std::dec;
  return os;
}

std::vector<Char> walk(const char *s) {
  std::vector<Char> out;
  mbuiter_t it;
  for (mbuiter_init(&it, s); mbuiter_avail(&it); mbuiter_advance(&it)) {
    const mbchar_t *c = mbuiter_cur(&it);
    out.push_back({std::string(c->ptr, c->bytes), c->wc_valid, c->wc_valid ? c->wc : 0});
  }
  // The walk stops exactly at the terminator.
  EXPECT_EQ(mbuiter_cur_ptr(&it), s + strlen(s));
  return out;
}

TEST(Mbuiter, DecodesValidInvalidAndIncomplete) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  const std::vector<Char> want = {
      {"a", true, L'a'},
      {"\xff", false, 0},
      {"\xc3\xa9", true, 0xE9},
      {"@", true, L'@'}, // not basic: decoded by the C library
      {"\xe6\x97\xa5", true, 0x65E5},
      {"\xc3", false, 0}, // invalid before '('
      {"(", true, L'('},
      // Cut short by the end: the terminator counts in the bytes offered
      // to the conversion, so the bytes come out one by one as invalid.
      {"\xe6", false, 0},
      {"\x97", false, 0},
  };
  EXPECT_EQ(walk("a\xff\xc3\xa9@\xe6\x97\xa5\xc3(\xe6\x97"), want);
  EXPECT_TRUE(walk("").empty());
}

TEST(Mbuiter, IncompleteSequenceIsTheRestOfTheStringAndEndsTheWalk) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  // What follows the terminator would be walked, were the half-done
  // conversion kept for it.
  static const char buf[] = "x\x81\x82\0yz";
  g_incomplete_lead = '\x81';
  const std::vector<Char> got = walk(buf);
  g_incomplete_lead = 0;
  const std::vector<Char> want = {{"x", true, L'x'}, {"\x81\x82", false, 0}};
  EXPECT_EQ(got, want);
}

TEST(Mbuiter, SingleByteLocaleGivesBytes) {
  Locale loc("C");
  // In the C locale of this C library, bytes above 127 are invalid.
  const std::vector<Char> got = walk("a\xc3\xa9");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Char{"a", true, L'a'}));
  EXPECT_EQ(got[1].bytes, "\xc3");
  EXPECT_EQ(got[2].bytes, "\xa9");
}

TEST(MbuiterDeathTest, NonInitialStateOffTheFastPathAborts) {
  Locale loc("C.UTF-8");
  NEED_UTF8(loc);
  EXPECT_DEATH(
      {
        mbuiter_t it;
        mbuiter_init(&it, "\xc3\xa9");
        // A half-done conversion the iterator did not start.
        wchar_t wc;
        mbrtowc(&wc, "\xe6", 1, &it.state);
        mbuiter_avail(&it);
      },
      "lib/mbuiter:[0-9]+: mbuiter_multi_next: Assertion `mbsinit \\(&iter->state\\)' failed");
}

} // namespace
