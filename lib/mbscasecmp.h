/** @file
   mbscasecmp: case-insensitive comparison of multibyte strings.

   Thread safety: keeps no state; follows the calling thread's LC_CTYPE
   locale, which must not change during the call. */
#ifndef PORTKIT_MBSCASECMP_H
#define PORTKIT_MBSCASECMP_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Compares the NUL-terminated S1 and S2 character by character, ignoring case, in the encoding
   of the current LC_CTYPE locale.

   In a multibyte locale characters are folded with towlower (whatever the locale maps, e.g.
   U+0130 to 'i', decides; there are no language rules), an invalid or incomplete sequence
   sorts after any valid character at the same position, and two invalid ones compare by their
   bytes. In a single-byte locale bytes are folded with tolower. A string compared with itself
   (the same pointer) gives 0 without being read.
   @return a negative value, 0 or a positive value as S1 sorts before, equal to or after S2.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe locale. Follows the calling thread's LC_CTYPE locale. */
int mbscasecmp(const char *s1, const char *s2);

PORTKIT_END_DECLS

#endif
