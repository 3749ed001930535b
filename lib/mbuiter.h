/** @file
   mbuiter: iteration over the multibyte characters of a NUL-terminated
   string in the current LC_CTYPE locale.

   Characters of the basic character set (see mbchar.h) take a fast path
   without a conversion call while no multibyte conversion is in progress.
   Invalid bytes, the bytes of a sequence cut short by the end of the
   string among them, come out one at a time as invalid characters.
   Nothing is allocated; an iterator is used by one thread at a time.

     mbuiter_t it;
     for (mbuiter_init(&it, s); mbuiter_avail(&it); mbuiter_advance(&it))
       use(mbuiter_cur(&it));

   Errors: iteration never fails: bytes that form no character come out as
   invalid characters; errno is not part of the contract (the C library's
   conversion calls may set it). */
#ifndef PORTKIT_MBUITER_H
#define PORTKIT_MBUITER_H

#include "attributes.h"

#include <stdbool.h>
#include <string.h>
#include <wchar.h>

#include "mbchar.h"

PORTKIT_BEGIN_DECLS

/** An iterator; the caller owns it (see mbuiter_init). */
typedef struct mbuiter {
  bool in_shift;   /**< a conversion is in progress: no fast path */
  mbstate_t state; /**< conversion state, initially all zero */
  bool next_done;  /**< cur already holds the character at the position */
  mbchar_t cur;    /**< the current character; cur.ptr is the position */
} mbuiter_t;

/** Decodes the character at the current position into ITER->cur, unless that was done already.
   Aborts through the C library's assertion failure if it finds the iterator in a state that no
   valid use produces.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:iter locale. Safe on distinct iterators; follows the calling thread's
   LC_CTYPE locale. */
void mbuiter_multi_next(mbuiter_t *iter);

/** Starts ITER at the beginning of the string S, which must stay alive and unchanged while ITER
   is used.
   @par Returns
   nothing.
   @frees ITER is the caller's and holds no memory: nothing to free.
   @errno untouched.
   @threads MT-Safe race:iter. Safe on distinct iterators. */
static inline void mbuiter_init(mbuiter_t *iter, const char *s) {
  iter->cur.ptr = s;
  iter->in_shift = false;
  memset(&iter->state, 0, sizeof iter->state);
  iter->next_done = false;
}

/** mbuiter_multi_next with its fast path inline, for the loops below.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:iter locale. Safe on distinct iterators; follows the calling thread's
   LC_CTYPE locale. */
static inline void mbuiter_next(mbuiter_t *iter) {
  if (iter->next_done) return;
  if (!iter->in_shift && is_basic(*iter->cur.ptr)) {
    iter->cur.bytes = 1;
    iter->cur.wc = (wchar_t)(unsigned char)*iter->cur.ptr;
    iter->cur.wc_valid = true;
    iter->next_done = true;
    return;
  }
  mbuiter_multi_next(iter);
}

/** Tells whether a character is available at the position, that is, the string has not ended
   (an invalid character is available).
   @return true while one is.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:iter locale. Safe on distinct iterators; follows the calling thread's
   LC_CTYPE locale. */
static inline bool mbuiter_avail(mbuiter_t *iter) {
  mbuiter_next(iter);
  return !(iter->cur.wc_valid && iter->cur.wc == 0);
}

/** The character at the position; valid after mbuiter_avail returned true, until the next
   mbuiter_advance.
   @return a pointer to ITER's current character.
   @frees it points into ITER.
   @errno untouched.
   @threads MT-Safe race:iter locale. Safe on distinct iterators; follows the calling thread's
   LC_CTYPE locale. */
static inline const mbchar_t *mbuiter_cur(mbuiter_t *iter) {
  mbuiter_next(iter);
  return &iter->cur;
}

/** Moves past the current character, which must be available.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:iter locale. Safe on distinct iterators; follows the calling thread's
   LC_CTYPE locale. */
static inline void mbuiter_advance(mbuiter_t *iter) {
  mbuiter_next(iter);
  iter->cur.ptr += iter->cur.bytes;
  iter->next_done = false;
}

/** The position: the first byte of the current character.
   @return a pointer into the string.
   @frees it points into the caller's string.
   @errno untouched.
   @threads MT-Safe race:iter. Safe on distinct iterators. */
static inline const char *mbuiter_cur_ptr(const mbuiter_t *iter) { return iter->cur.ptr; }

PORTKIT_END_DECLS

#endif
