// The four xstrtol members against a reference model: the C library's
// conversion for the digits, the whole multiplier applied at once in 128-bit
// arithmetic (two words: 32-bit targets have no such type) and clamped to
// the type. Code, stored value and end pointer
// must agree.
//
// Input: byte 0 picks the member (bits 0-1), a null suffix list (bit 2) and
// a null end pointer (bit 3); byte 1 the base (modulo 37); then the suffix
// list up to the first '\n', then the string to convert.
#include <portkit/xstrtoimax.h>
#include <portkit/xstrtol.h>
#include <portkit/xstrtoul.h>
#include <portkit/xstrtoumax.h>

#include <ctype.h>
#include <errno.h>
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <string>
#include <type_traits>

#include "../tests/support/wide-int.h"

namespace {

using i128 = portkit_test::wide_int;

struct result {
  int code;
  bool stored;
  i128 value;
  bool end_written;
  ptrdiff_t end;
};

bool operator==(const result &a, const result &b) {
  return a.code == b.code && a.stored == b.stored && (!a.stored || a.value == b.value) &&
         a.end_written == b.end_written && (!a.end_written || a.end == b.end);
}

// The multiplier of a listed letter, or 0 when the letter stands for none.
i128 multiplier(char letter, int base) {
  static const char powers[] = "kKmMgGtT";
  const char *at = letter != '\0' ? strchr(powers, letter) : nullptr;
  int power = at != nullptr ? int(at - powers) / 2 + 1 : 0;
  switch (letter) {
  case 'P': power = 5; break;
  case 'E': power = 6; break;
  case 'Z': power = 7; break;
  case 'Y': power = 8; break;
  case 'b': return 512;
  case 'B': return 1024;
  case 'c': return 1;
  case 'w': return 2;
  default: break;
  }
  i128 m = power != 0 ? 1 : 0;
  for (int i = 0; i < power; ++i) m *= base;
  return m;
}

template <class T>
result model(const char *s, int base, const char *suffixes, T (*conv)(const char *, char **, int)) {
  constexpr i128 lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  if (std::is_unsigned_v<T>) {
    const char *q = s;
    while (isspace(static_cast<unsigned char>(*q))) ++q;
    if (*q == '-') return {XSTRTOL_INVALID, false, 0, false, 0};
  }
  // No conversion exists in base 1 (and the C library leaves the end
  // pointer unset then): an error with nothing consumed.
  if (base == 1) return {XSTRTOL_INVALID, false, 0, true, 0};
  char *end = const_cast<char *>(s);
  errno = 0;
  i128 v = conv(s, &end, base);
  const int e = errno;
  const auto listed = [&](char c) { return c != '\0' && strchr(suffixes, c) != nullptr; };
  int code = XSTRTOL_OK;
  if (end == s) {
    if (suffixes == nullptr || !listed(*end)) return {XSTRTOL_INVALID, false, 0, true, 0};
    v = 1;
  } else if (e == ERANGE) {
    code = XSTRTOL_OVERFLOW;
  } else if (e != 0) {
    return {XSTRTOL_INVALID, false, 0, true, end - s};
  }
  if (suffixes == nullptr || *end == '\0') return {code, true, v, true, end - s};
  if (!listed(*end)) return {code | XSTRTOL_INVALID_SUFFIX, true, v, true, end - s};

  int power_base = 1024;
  ptrdiff_t length = 1;
  if (strchr(suffixes, '0') != nullptr) {
    if (end[1] == 'B' || end[1] == 'D')
      power_base = 1000, length = 2;
    else if (end[1] == 'i' && end[2] == 'B')
      length = 3;
  }
  const i128 m = multiplier(*end, power_base);
  if (m == 0) return {code | XSTRTOL_INVALID_SUFFIX, true, v, true, end - s};

  // |v| <= 2^64 and m <= 2^80: test against a bound before multiplying.
  const i128 magnitude = v < 0 ? -v : v;
  const i128 bound = (i128(1) << 126) / m;
  i128 scaled = magnitude > bound ? (v < 0 ? lo - 1 : hi + 1) : v * m;
  if (scaled > hi) scaled = hi, code |= XSTRTOL_OVERFLOW;
  if (scaled < lo) scaled = lo, code |= XSTRTOL_OVERFLOW;
  end += length;
  if (*end != '\0') code |= XSTRTOL_INVALID_SUFFIX;
  return {code, true, scaled, true, end - s};
}

template <class T>
result run(strtol_error (*f)(const char *, char **, int, T *, const char *), const char *s,
           int base, const char *suffixes, bool with_end) {
  // Two sentinels: a value is stored iff both runs agree on it.
  T a = T(0x5a5a), b = T(0xa5a5);
  char marker;
  char *end = &marker;
  const int code = f(s, with_end ? &end : nullptr, base, &a, suffixes);
  if (f(s, nullptr, base, &b, suffixes) != code) abort();
  return {code, a == b, i128(a), end != &marker, end - s};
}

template <class T>
void compare(strtol_error (*f)(const char *, char **, int, T *, const char *),
             T (*conv)(const char *, char **, int), const char *s, int base, const char *suffixes,
             bool with_end) {
  result got = run(f, s, base, suffixes, with_end);
  result want = model(s, base, suffixes, conv);
  if (!with_end) got.end_written = want.end_written = false;
  if (!(got == want)) {
    fprintf(stderr,
            "\"%s\" base %d suffixes %s%s%s: got code %d stored %d value %lld end %d:%td, "
            "model code %d stored %d value %lld end %d:%td\n",
            s, base, suffixes ? "\"" : "", suffixes ? suffixes : "null", suffixes ? "\"" : "",
            got.code, got.stored, (long long)got.value, got.end_written, got.end, want.code,
            want.stored, (long long)want.value, want.end_written, want.end);
    abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const int base = data[1] % 37;
  const std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
  const size_t newline = rest.find('\n');
  const std::string suffix_text = newline == std::string::npos ? "" : rest.substr(0, newline);
  const std::string input = newline == std::string::npos ? rest : rest.substr(newline + 1);
  // c_str() stops each at an embedded NUL, as a C caller's string would.
  const char *suffixes = (flags & 4) != 0 ? nullptr : suffix_text.c_str();
  const char *s = input.c_str();
  const bool with_end = (flags & 8) == 0;
  switch (flags & 3) {
  case 0: compare<long>(xstrtol, strtol, s, base, suffixes, with_end); break;
  case 1: compare<intmax_t>(xstrtoimax, strtoimax, s, base, suffixes, with_end); break;
  case 2: compare<unsigned long>(xstrtoul, strtoul, s, base, suffixes, with_end); break;
  default: compare<uintmax_t>(xstrtoumax, strtoumax, s, base, suffixes, with_end); break;
  }
  return 0;
}
