// filevercmp as an order: antisymmetric, 0 only for identical names, and
// transitive, on up to three names cut from the input at NUL bytes.
#include <portkit/filevercmp.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string names[3];
  size_t k = 0;
  for (size_t i = 0; i < size && k < 3; ++i) {
    if (data[i] == 0)
      ++k;
    else
      names[k] += static_cast<char>(data[i]);
  }
  const char *a = names[0].c_str(), *b = names[1].c_str(), *c = names[2].c_str();

  const int ab = sign(filevercmp(a, b));
  if (ab != -sign(filevercmp(b, a))) abort();
  if ((ab == 0) != (names[0] == names[1])) abort();
  if (filevercmp(a, a) != 0) abort();

  const int bc = sign(filevercmp(b, c));
  const int ac = sign(filevercmp(a, c));
  // a <= b <= c gives a <= c, strictly when either step is strict.
  if (ab <= 0 && bc <= 0 && ac > 0) abort();
  if (ab >= 0 && bc >= 0 && ac < 0) abort();
  if (ab < 0 && bc < 0 && ac >= 0) abort();
  return 0;
}
