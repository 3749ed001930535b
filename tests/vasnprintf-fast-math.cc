// vasnprintf in a program built with -Ofast, which starts with denormals
// flushed to zero and read as zero: the text of every double, subnormals
// included, must still be glibc's. Exit status 0 when every text agreed,
// 1 after printing each difference, 77 when the floating-point unit does
// not flush denormals here (nothing to check).
#include <portkit/vasnprintf.h>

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

std::string ours(const char *fmt, double x) {
  size_t len = 0;
  char *out = printf_call::asnprintf(nullptr, &len, fmt, x);
  if (out == nullptr) return "<failed>";
  std::string s(out, len);
  free(out);
  return s;
}

std::string glibc(const char *fmt, double x) {
  char buf[512];
  const int n = snprintf(buf, sizeof buf, fmt, x);
  return n < 0 ? "<failed>" : std::string(buf, static_cast<size_t>(n));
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
  return differences == 0 ? 0 : 1;
}
