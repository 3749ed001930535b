// The writer's digit routines against std::to_chars, at every power of the
// base and its neighbours, at the type's limits, and over a dense range.
#include <portkit/internal/printf/printf-write.h>

#include <gtest/gtest.h>
#include <stdint.h>

#include <charconv>
#include <string>
#include <vector>

namespace {

namespace pw = portkit::printf_write;

// Digits of v as std::to_chars writes them: no leading zeros, and a single 0 for zero, so the size
// is also the expected digit count.
std::string reference(uint64_t v, int base, bool upper = false) {
  char buf[80];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  std::string s(buf, r.ptr);
  if (upper)
    for (char &c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return s;
}

std::vector<uint64_t> values() {
  std::vector<uint64_t> v;
  for (uint64_t i = 0; i < 100000; ++i) v.push_back(i);
  // Powers are pushed before the overflow test, so the largest one that fits is included. For base
  // 10 that is 10^19, which exceeds UINT64_MAX / 10 and ends the loop before p could wrap.
  for (const uint64_t base : {2u, 8u, 10u, 16u}) {
    uint64_t p = 1;
    for (;;) {
      v.push_back(p - 1);
      v.push_back(p);
      v.push_back(p + 1);
      if (p > UINT64_MAX / base) break;
      p *= base;
    }
  }
  for (const uint64_t x : {uint64_t{UINT32_MAX}, uint64_t{UINT32_MAX} + 1, uint64_t{INT64_MAX},
                           uint64_t{INT64_MAX} + 1, UINT64_MAX - 1, UINT64_MAX})
    v.push_back(x);
  return v;
}

TEST(PrintfWrite, DigitsMatchToChars) {
  char buf[32];
  // The put routines take the end of the field, and their last digit lands just before it.
  // UINT64_MAX needs 22 octal digits, so 32 bytes suffice.
  char *const end = buf + sizeof buf;
  for (const uint64_t v : values()) {
    const std::string dec = reference(v, 10), oct = reference(v, 8), hex = reference(v, 16);
    ASSERT_EQ(pw::decimal_digits(v), dec.size()) << v;
    ASSERT_EQ(pw::octal_digits(v), oct.size()) << v;
    ASSERT_EQ(pw::hex_digits(v), hex.size()) << v;
    pw::put_decimal(end, v);
    ASSERT_EQ(std::string(end - dec.size(), end), dec) << v;
    pw::put_octal(end, v);
    ASSERT_EQ(std::string(end - oct.size(), end), oct) << v;
    pw::put_hex(end, v, pw::kUpperHex);
    ASSERT_EQ(std::string(end - hex.size(), end), reference(v, 16, true)) << v;
  }
}

TEST(PrintfWrite, CopyBytesEveryShortLength) {
  const std::string src = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t n = 0; n <= src.size(); ++n) {
    // The dots reveal stray writes: one byte ahead of the copy and, at the full 36 characters,
    // three behind it.
    std::string dst(40, '.');
    pw::copy_bytes(dst.data() + 1, src.data(), n);
    std::string want(40, '.');
    want.replace(1, n, src, 0, n);
    EXPECT_EQ(dst, want) << n;
  }
}

} // namespace
