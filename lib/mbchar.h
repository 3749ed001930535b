/** @file
   mbchar: one multibyte character of a string, as decoded by the mbuiter
   iterator, and the basic character set.

   A record either points into the string it came from or, after a copy
   from a record that held its own bytes, into its own buffer.

   Errors: none of these calls fails; errno is not part of the contract
   (the C library's conversion calls may set it). Thread safety: keeps no
   state; widths follow the calling thread's LC_CTYPE locale. */
#ifndef PORTKIT_MBCHAR_H
#define PORTKIT_MBCHAR_H

#include "attributes.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

PORTKIT_BEGIN_DECLS

enum { MBCHAR_BUF_SIZE = 24 };

/** One multibyte character of a string. */
typedef struct mbchar {
  const char *ptr;           /**< first byte of the character */
  size_t bytes;              /**< bytes it occupies */
  bool wc_valid;             /**< whether they form a valid character */
  wchar_t wc;                /**< its code, when valid */
  char buf[MBCHAR_BUF_SIZE]; /**< own copy of the bytes, see mb_copy */
} mbchar_t;

/** The basic character set: bytes that are single characters with their own
   code in every supported encoding. Bit c % 32 of word c / 32 is set for a
   member: tab, vertical tab, form feed, 32 to 63 except '$', 65 to 95 and 97
   to 126 ('@', '`', newline, carriage return, NUL and bytes above 126 are
   not members). */
extern const uint32_t is_basic_table[8];

/** Tells whether C is in the basic character set (is_basic_table).
   @return true when it is.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
static inline bool is_basic(char c) {
  const unsigned char u = (unsigned char)c;
  return (is_basic_table[u >> 5] >> (u & 31)) & 1;
}

/** Counts the columns WC takes: wcwidth when that is not negative, else 0 for a control
   character and 1 for any other.
   @return the columns.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe locale. Follows the calling thread's LC_CTYPE locale. */
int mb_width_aux(wint_t wc);

/** Copies the character SRC into DST. When SRC's bytes are in its own buffer (then at most
   MBCHAR_BUF_SIZE of them) they are copied into DST's and DST points there; otherwise DST
   shares SRC's pointer. The byte count and the validity flag are copied, and wc too for a
   valid character.
   @par Returns
   nothing.
   @frees DST may point into the string SRC points into, which must then outlive it.
   @errno untouched.
   @threads MT-Safe race:record. Safe on distinct records. */
void mb_copy(mbchar_t *dst, const mbchar_t *src);

PORTKIT_END_DECLS

#endif
