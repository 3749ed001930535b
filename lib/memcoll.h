/** @file
   memcoll: comparison of byte arrays by the collation order of the
   current LC_COLLATE locale.

   The arrays may hold NUL bytes: they are compared piece by piece, each
   NUL-separated piece with strcoll, so what follows an embedded NUL takes
   part in the comparison. Identical arrays are recognised without calling
   strcoll.

   Thread safety: keeps no state; as safe as strcoll is: the LC_COLLATE
   locale must not change during the call. */
#ifndef PORTKIT_MEMCOLL_H
#define PORTKIT_MEMCOLL_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Compares S1[0, S1LEN) with S2[0, S2LEN) in the collation order of the current locale. Each
   array must have one writable byte after its end: it holds a NUL during the call and is
   restored before the return.
   @return a negative value, 0 or a positive value as S1 collates before, equal to or after S2.
   @frees nothing is allocated.
   @errno 0 on return unless strcoll reported an error in its last call, which the caller
   should then treat as making the result meaningless.
   @threads MT-Safe race:s1 race:s2 locale. Safe on distinct arrays (each is written during the
   call); follows the calling thread's LC_COLLATE locale. */
int memcoll(char *s1, size_t s1len, char *s2, size_t s2len);

/** As memcoll, for arrays whose last byte (counted in S1SIZE and S2SIZE, which must not be 0)
   is already a NUL; nothing is written.
   @return a negative value, 0 or a positive value as S1 collates before, equal to or after S2.
   @frees nothing is allocated.
   @errno as memcoll's.
   @threads MT-Safe locale. Follows the calling thread's LC_COLLATE locale. */
int memcoll0(const char *s1, size_t s1size, const char *s2, size_t s2size);

PORTKIT_END_DECLS

#endif
