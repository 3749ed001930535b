// vasnprintf in a program built with -Ofast, which starts with denormals
// flushed to zero and read as zero: the text of every double and long
// double, subnormals included, must still be glibc's, in every rounding
// mode. Exit status 0 when every text agreed, 1 after printing the
// differences, 77 when the floating-point unit does not flush denormals
// here (nothing to check).
#include <portkit/vasnprintf.h>

#include <fenv.h>
#include <float.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "support/printf-call.h"

namespace {

double from_bits(uint64_t bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// Whether this program really runs with denormals flushed: twice the least
// subnormal is zero then. volatile keeps -Ofast from folding it.
bool flushed() {
  volatile double tiny = from_bits(1);
  volatile double twice = tiny * 2.0;
  return !(twice > 0.0);
}

template <class T> std::string ours(const char *fmt, T x) {
  size_t len = 0;
  char *out = printf_call::asnprintf(nullptr, &len, fmt, x);
  if (out == nullptr) return "<failed>";
  std::string s(out, len);
  free(out);
  return s;
}

template <class T> std::string glibc(const char *fmt, T x) {
  char buf[6000];
  const int n = snprintf(buf, sizeof buf, fmt, x);
  return n < 0 || static_cast<size_t>(n) >= sizeof buf ? "<failed>"
                                                       : std::string(buf, static_cast<size_t>(n));
}

uint64_t next(uint64_t &s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

// A long double of random bits whose encoding is a number or an infinity
// (the NaN text is this library's own, without a sign). Bits only: this
// program's own arithmetic is -Ofast's.
bool random_long_double(uint64_t &s, long double &x) {
  unsigned char bytes[sizeof(long double)] = {};
  for (size_t i = 0; i < sizeof bytes; i += 8) {
    const uint64_t v = next(s);
    memcpy(bytes + i, &v, sizeof bytes - i < 8 ? sizeof bytes - i : 8);
  }
#if defined(__x86_64__) || defined(__i386__)
  uint16_t top;
  memcpy(&top, bytes + 8, 2);
  const unsigned exponent = top & 0x7FFFu;
  bytes[7] = static_cast<unsigned char>(exponent == 0 ? bytes[7] & 0x7F : bytes[7] | 0x80);
  uint64_t significand;
  memcpy(&significand, bytes, 8);
  if (exponent == 0x7FFF && significand != uint64_t{1} << 63) return false;
#elif LDBL_MANT_DIG == 113
  uint64_t high, low;
  memcpy(&high, bytes + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 0 : 8), 8);
  memcpy(&low, bytes + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 8 : 0), 8);
  if (((high >> 48) & 0x7FFF) == 0x7FFF && ((high << 16) | low) != 0) return false;
#else
  return false;
#endif
  memcpy(&x, bytes, sizeof x);
  return true;
}

// Random bit patterns in every rounding mode: the number of differences.
int random_patterns() {
  static const char *const doubles[] = {"%e", "%.3e", "%g",    "%.17g",  "%f",     "%.40f",
                                        "%a", "%.3a", "%#.0e", "%+.20e", "%.300g", "%'.2f"};
  static const char *const longs[] = {"%Le", "%.25Le", "%Lg", "%.30Lg", "%La", "%.5La", "%.3Lf"};
  static const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  uint64_t s = 0x9E3779B97F4A7C15u;
  int differences = 0;
  for (const int mode : modes) {
    fesetround(mode);
    for (int i = 0; i < 3000; ++i) {
      const double x = from_bits(next(s));
      for (const char *fmt : doubles) {
        const std::string want = glibc(fmt, x), got = ours(fmt, x);
        if (got != want && ++differences <= 20)
          printf("%s of %a in mode %d: ours [%s], glibc [%s]\n", fmt, x, mode, got.c_str(),
                 want.c_str());
      }
    }
    for (int i = 0; i < 150; ++i) {
      long double x;
      if (!random_long_double(s, x)) continue;
      for (const char *fmt : longs) {
        const std::string want = glibc(fmt, x), got = ours(fmt, x);
        if (got != want && ++differences <= 20)
          printf("%s of %La in mode %d: ours [%s], glibc [%s]\n", fmt, x, mode, got.c_str(),
                 want.c_str());
      }
    }
  }
  fesetround(FE_TONEAREST);
  return differences;
}

} // namespace

int main() {
  if (!flushed()) {
    fprintf(stderr, "skipped: denormals are not flushed in this build\n");
    return 77;
  }
  const double values[] = {
      from_bits(1),                   // 4.9406564584124654e-324
      from_bits(0x000FFFFFFFFFFFFFu), // 2.2250738585072009e-308, the largest subnormal
      from_bits(0x8000000000000123u), // a negative subnormal
      from_bits(0x0000000100000000u), // 2.1219957909652723e-314
      DBL_MIN,                        // the least normal: never flushed
      1.5,
      -0.0,
  };
  const char *const formats[] = {"%e",  "%g",  "%.3e", "%.17g", "%f",    "%.330f",
                                 "%#g", "%+E", "%12G", "%a",    "%-.0e", "%.20e"};
  int differences = 0;
  for (const char *fmt : formats)
    for (const double x : values) {
      const std::string want = glibc(fmt, x), got = ours(fmt, x);
      if (got != want) {
        printf("%s of %a: ours [%s], glibc [%s]\n", fmt, x, got.c_str(), want.c_str());
        ++differences;
      }
    }
  differences += random_patterns();
  return differences == 0 ? 0 : 1;
}
