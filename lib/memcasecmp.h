/** @file
   memcasecmp: case-insensitive comparison of byte arrays.

   Errors: cannot fail; errno is left alone. Thread safety: keeps no
   state; case follows the calling thread's LC_CTYPE locale. */
#ifndef PORTKIT_MEMCASECMP_H
#define PORTKIT_MEMCASECMP_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Compares the first N bytes of VS1 and VS2, each folded with the current locale's toupper;
   NUL bytes are ordinary bytes. N 0 reads neither array.
   @return 0 when they agree, else the first differing pair's folded values subtracted (first
   minus second, as unsigned char).
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe locale. Follows the calling thread's LC_CTYPE locale. */
int memcasecmp(const void *vs1, const void *vs2, size_t n);

PORTKIT_END_DECLS

#endif
