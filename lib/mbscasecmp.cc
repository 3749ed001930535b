#include "mbscasecmp.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "internal/errno-saver.h"
#include "mbuiter.h"

namespace {

// The locale's tables, looked up once per call rather than once per byte.
class byte_folder {
public:
  byte_folder() : class_(*__ctype_b_loc()), lower_(*__ctype_tolower_loc()) {}
  // Without a branch: case in text is as good as random.
  unsigned char operator()(unsigned char c) const {
    const unsigned upper = -static_cast<unsigned>((class_[c] & _ISupper) != 0);
    return static_cast<unsigned char>((static_cast<unsigned>(lower_[c]) & upper) | (c & ~upper));
  }

private:
  const unsigned short *class_;
  const int32_t *lower_;
};

int single_byte(const unsigned char *p1, const unsigned char *p2) {
  const byte_folder fold;
  unsigned char c1, c2;
  do {
    c1 = fold(*p1++);
    c2 = fold(*p2++);
  } while (c1 == c2 && c1 != '\0');
  return c1 - c2;
}

// towlower with the answers for ASCII characters kept for the length of one
// comparison: the C library's call dominates a walk over plain text, and
// the answer cannot change within a call (the locale is the caller's).
class folder {
public:
  wint_t operator()(wchar_t wc) {
    const auto c = static_cast<wint_t>(wc);
    if (c >= 128) return towlower(c);
    uint64_t &word = known_[c >> 6];
    const uint64_t bit = uint64_t{1} << (c & 63);
    if (!(word & bit)) {
      lower_[c] = towlower(c);
      word |= bit;
    }
    return lower_[c];
  }

private:
  uint64_t known_[2] = {0, 0};
  wint_t lower_[128]; // valid where known_ has the bit
};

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

  // The conversion sets errno on an invalid sequence, which is no failure
  // here: the caller's errno stays as it was.
  const portkit::errno_saver keep_errno;
  folder fold;
  mbuiter_t it1, it2;
  mbuiter_init(&it1, s1);
  mbuiter_init(&it2, s2);
  while (mbuiter_avail(&it1) && mbuiter_avail(&it2)) {
    const mbchar_t &c1 = *mbuiter_cur(&it1);
    const mbchar_t &c2 = *mbuiter_cur(&it2);
    int cmp;
    if (c1.wc_valid && c2.wc_valid) {
      // Equal characters fold alike; only a difference needs folding.
      cmp = c1.wc == c2.wc ? 0 : static_cast<int>(fold(c1.wc)) - static_cast<int>(fold(c2.wc));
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
