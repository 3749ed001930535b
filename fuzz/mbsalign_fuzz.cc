// mbsalign never writes past the destination, always terminates it when
// its size is not 0, and writes the beginning of exactly what ambsalign
// returns, whose length is mbsalign's result. Input: locale (C or
// C.UTF-8), alignment and flags, width, destination size, then the text.
#include <portkit/mbsalign.h>

#include <locale.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz-locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  use_locale(data[0] & 1);
  const int align = (data[0] >> 1) & 3;
  const int flags = data[0] >> 4;
  const size_t width = data[1];
  const size_t dest_size = data[2];
  const std::string src(reinterpret_cast<const char *>(data + 3),
                        strnlen(reinterpret_cast<const char *>(data + 3), size - 3));

  // Exactly DEST_SIZE bytes, so the address sanitizer sees any overrun.
  char *dest = static_cast<char *>(malloc(dest_size != 0 ? dest_size : 1));
  size_t w1 = width;
  const size_t n =
      mbsalign(src.c_str(), dest_size != 0 ? dest : nullptr, dest_size, &w1, align, flags);
  size_t w2 = width;
  char *whole = ambsalign(src.c_str(), &w2, align, flags);

  if (n == SIZE_MAX) {
    if (whole != nullptr) abort();
    if (w1 != width) abort();
  } else {
    if (whole == nullptr || strlen(whole) != n || w1 != w2 || w1 > width) abort();
    if (dest_size != 0) {
      const size_t written = strnlen(dest, dest_size);
      if (written == dest_size) abort(); // not terminated
      const size_t expect = n < dest_size - 1 ? n : dest_size - 1;
      if (written != expect || memcmp(dest, whole, written) != 0) abort();
    }
  }
  free(whole);
  free(dest);
  return 0;
}
