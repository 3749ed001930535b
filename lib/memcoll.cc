#include "memcoll.h"

#include <errno.h>
#include <string.h>

namespace {

// Collates the NUL-terminated pieces of S1 and S2, whose sizes count every
// piece's terminator, so the last byte of each is a NUL.
int strcoll_loop(const char *s1, size_t s1size, const char *s2, size_t s2size) {
  for (;;) {
    errno = 0;
    const int diff = strcoll(s1, s2);
    if (diff != 0) return diff;
    const size_t size1 = strlen(s1) + 1;
    const size_t size2 = strlen(s2) + 1;
    s1 += size1;
    s2 += size2;
    s1size -= size1;
    s2size -= size2;
    if (s1size == 0) return -(s2size != 0);
    if (s2size == 0) return 1;
  }
}

} // namespace

int memcoll(char *s1, size_t s1len, char *s2, size_t s2len) {
  if (s1len == s2len && memcmp(s1, s2, s1len) == 0) {
    errno = 0;
    return 0;
  }
  const char n1 = s1[s1len];
  const char n2 = s2[s2len];
  s1[s1len] = '\0';
  s2[s2len] = '\0';
  const int diff = strcoll_loop(s1, s1len + 1, s2, s2len + 1);
  // Undone in reverse, so arrays that end at the same byte get it back.
  s2[s2len] = n2;
  s1[s1len] = n1;
  return diff;
}

int memcoll0(const char *s1, size_t s1size, const char *s2, size_t s2size) {
  if (s1size == s2size && memcmp(s1, s2, s1size) == 0) {
    errno = 0;
    return 0;
  }
  return strcoll_loop(s1, s1size, s2, s2size);
}
