// mbscasecmp in the C locale and in C.UTF-8: the sign is antisymmetric, a
// string equals a copy of itself, and every fast path gives exactly the
// result of the walk it shortcuts. The first byte picks the locale; the rest
// is cut into two strings at the first NUL byte.
#include <portkit/internal/text/mbscasecmp-seam.h>
#include <portkit/mbscasecmp.h>

#include <locale.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz-locale.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  use_locale(data[0] & 1);
  std::string s[2];
  size_t k = 0;
  for (size_t i = 1; i < size && k < 2; ++i) {
    if (data[i] == 0)
      ++k;
    else
      s[k] += static_cast<char>(data[i]);
  }
  namespace impl = portkit::mbscasecmp_impl;
  const char *a = s[0].c_str(), *b = s[1].c_str();
  const int want = MB_CUR_MAX == 1 ? impl::byte_walk(a, b) : impl::full_walk(a, b);
  if (mbscasecmp(a, b) != want || impl::fast_words(a, b) != want) abort();
#if PORTKIT_X86_VECTORS
  if (impl::fast_sse2(a, b) != want) abort();
  if (portkit::have_avx2() && impl::fast_avx2(a, b) != want) abort();
#endif
  const std::string copy = s[0];
  if (mbscasecmp(s[0].c_str(), copy.c_str()) != 0) abort();
  if (sign(mbscasecmp(s[0].c_str(), s[1].c_str())) != -sign(mbscasecmp(s[1].c_str(), s[0].c_str())))
    abort();
  return 0;
}
