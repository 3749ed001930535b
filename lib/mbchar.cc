/*
 * Computes the character-set bitmap from a range predicate during constant initialization, and
 * holds the out-of-line width and copy helpers.
 */
#include "mbchar.h"

#include <string.h>
#include <wctype.h>

namespace {

constexpr bool basic(unsigned c) {
  return c == '\t' || c == '\v' || c == '\f' || (c >= 32 && c <= 63 && c != '$') ||
         (c >= 65 && c <= 95) || (c >= 97 && c <= 126);
}

constexpr uint32_t basic_word(unsigned word) {
  uint32_t bits = 0;
  // For example, 'A' (65) is bit 1 of word 2.
  for (unsigned bit = 0; bit < 32; ++bit)
    if (basic(word * 32 + bit)) bits |= uint32_t{1} << bit;
  return bits;
}

} // namespace

extern "C" const uint32_t is_basic_table[8] = {
    basic_word(0), basic_word(1), basic_word(2), basic_word(3),
    basic_word(4), basic_word(5), basic_word(6), basic_word(7),
};

int mb_width_aux(wint_t wc) {
  const int w = wcwidth(static_cast<wchar_t>(wc));
  if (w >= 0) return w;
  return iswcntrl(wc) ? 0 : 1;
}

void mb_copy(mbchar_t *dst, const mbchar_t *src) {
  // A self-pointing record needs its pointer rebased, or DST would refer to SRC's buffer and
  // change or dangle with it.
  if (src->ptr == &src->buf[0]) {
    memcpy(&dst->buf[0], &src->buf[0], src->bytes);
    dst->ptr = &dst->buf[0];
  } else {
    dst->ptr = src->ptr;
  }
  dst->bytes = src->bytes;
  dst->wc_valid = src->wc_valid;
  // For an invalid character DST keeps its old wc, so check wc_valid first.
  if (src->wc_valid) dst->wc = src->wc;
}
