#include "mbscasecmp.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "mbuiter.h"

namespace {

inline unsigned char fold(unsigned char c) {
  return isupper(c) ? static_cast<unsigned char>(tolower(c)) : c;
}

int single_byte(const unsigned char *p1, const unsigned char *p2) {
  unsigned char c1, c2;
  do {
    c1 = fold(*p1++);
    c2 = fold(*p2++);
  } while (c1 == c2 && c1 != '\0');
  return c1 - c2;
}

// Two characters of which at least one is invalid: a valid one sorts first;
// two invalid ones compare by bytes, and on a common prefix the shorter one
// sorts after the longer.
int invalid_cmp(const mbchar_t &a, const mbchar_t &b) {
  if (a.wc_valid) return -1;
  if (b.wc_valid) return 1;
  if (a.bytes == b.bytes) return memcmp(a.ptr, b.ptr, a.bytes);
  if (a.bytes < b.bytes) return memcmp(a.ptr, b.ptr, a.bytes) > 0 ? 1 : -1;
  return memcmp(a.ptr, b.ptr, b.bytes) >= 0 ? 1 : -1;
}

} // namespace

int mbscasecmp(const char *s1, const char *s2) {
  if (s1 == s2) return 0;
  if (MB_CUR_MAX == 1)
    return single_byte(reinterpret_cast<const unsigned char *>(s1),
                       reinterpret_cast<const unsigned char *>(s2));

  mbuiter_t it1, it2;
  mbuiter_init(&it1, s1);
  mbuiter_init(&it2, s2);
  while (mbuiter_avail(&it1) && mbuiter_avail(&it2)) {
    const mbchar_t &c1 = *mbuiter_cur(&it1);
    const mbchar_t &c2 = *mbuiter_cur(&it2);
    int cmp;
    if (c1.wc_valid && c2.wc_valid) {
      cmp = static_cast<int>(towlower(static_cast<wint_t>(c1.wc))) -
            static_cast<int>(towlower(static_cast<wint_t>(c2.wc)));
    } else {
      cmp = invalid_cmp(c1, c2);
    }
    if (cmp != 0) return cmp;
    mbuiter_advance(&it1);
    mbuiter_advance(&it2);
  }
  if (mbuiter_avail(&it1)) return 1;
  if (mbuiter_avail(&it2)) return -1;
  return 0;
}
