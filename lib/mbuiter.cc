#include "mbuiter.h"

#include <stdlib.h>

#include "internal/interface/assertion.h"
#include "strnlen1.h"

// These guard states that a correct mbrtowc never produces, so they stay in
// release builds too. The report names this source and the bare function name.
#define MBUITER_ASSERT(expr)                                                                       \
  ((expr) ? (void)0 : __assert_fail(#expr, "lib/mbuiter", __LINE__, __func__))

void mbuiter_multi_next(mbuiter_t *iter) {
  if (iter->next_done) return;
  if (!iter->in_shift) {
    if (is_basic(*iter->cur.ptr)) {
      // A basic character is one byte with its own code in every encoding.
      iter->cur.bytes = 1;
      iter->cur.wc = static_cast<wchar_t>(static_cast<unsigned char>(*iter->cur.ptr));
      iter->cur.wc_valid = true;
      iter->next_done = true;
      return;
    }
    // The report quotes the expression as written here.
    // clang-format off
    MBUITER_ASSERT(mbsinit (&iter->state));
    // clang-format on
    iter->in_shift = true;
  }

  iter->cur.bytes =
      mbrtowc(&iter->cur.wc, iter->cur.ptr, strnlen1(iter->cur.ptr, MB_CUR_MAX), &iter->state);
  if (iter->cur.bytes == static_cast<size_t>(-1)) {
    // One invalid byte; go on with the next.
    iter->cur.bytes = 1;
    iter->cur.wc_valid = false;
  } else if (iter->cur.bytes == static_cast<size_t>(-2)) {
    // The bytes offered (the terminator among them, when it lies within
    // MB_CUR_MAX) begin a character that they do not complete: the rest is
    // one invalid character. The half-done conversion is dropped, or the
    // terminating NUL would decode as an invalid byte and the walk would
    // run past it.
    iter->cur.bytes = strlen(iter->cur.ptr);
    iter->cur.wc_valid = false;
    memset(&iter->state, 0, sizeof iter->state);
    iter->in_shift = false;
  } else {
    if (iter->cur.bytes == 0) {
      // The terminating NUL.
      iter->cur.bytes = 1;
      MBUITER_ASSERT(*iter->cur.ptr == '\0');
      MBUITER_ASSERT(iter->cur.wc == 0);
    }
    iter->cur.wc_valid = true;
    if (mbsinit(&iter->state)) iter->in_shift = false;
  }
  iter->next_done = true;
}
