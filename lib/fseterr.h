/** @file
   fseterr: set a stream's error indicator.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FSETERR_H
#define PORTKIT_FSETERR_H

#include "attributes.h"

#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Sets FP's error indicator, the one that ferror reports and clearerr clears, and changes
   nothing else in the stream.
   @par Returns
   nothing; it cannot fail.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:fp. FP's fields are changed without its lock: no other thread may use FP
   meanwhile. */
void fseterr(FILE *fp);

PORTKIT_END_DECLS

#endif
