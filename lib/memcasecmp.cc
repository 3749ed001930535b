#include "memcasecmp.h"

#include <ctype.h>

int memcasecmp(const void *vs1, const void *vs2, size_t n) {
  const auto *s1 = static_cast<const unsigned char *>(vs1);
  const auto *s2 = static_cast<const unsigned char *>(vs2);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char u1 = static_cast<unsigned char>(toupper(s1[i]));
    const unsigned char u2 = static_cast<unsigned char>(toupper(s2[i]));
    if (u1 != u2) return u1 - u2;
  }
  return 0;
}
