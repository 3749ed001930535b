/** @file
   freopen-safer: freopen that cannot put a stream on a standard descriptor
   that is closed.

   Thread safety: STREAM is used by one thread at a time; the placeholder
   descriptors on "/dev/null" are visible to other threads while the
   call runs. */
#ifndef PORTKIT_FREOPEN_SAFER_H
#define PORTKIT_FREOPEN_SAFER_H

#include "attributes.h"

#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** As freopen(NAME, MODE, STREAM). While it runs, every standard descriptor below STREAM's own
   (all three for a stream on 3 or higher, or on none) that was closed is held open on
   "/dev/null", so the reopened stream lands on its own descriptor or above; those descriptors
   are closed again afterwards.
   @return STREAM, or null on failure; when "/dev/null" cannot be opened onto a closed
   descriptor, STREAM is left untouched.
   @frees STREAM stays the caller's, as with freopen.
   @errno open's (EBADF when another descriptor came back), or freopen's.
   @threads MT-Unsafe race:descriptors. Opens and closes standard descriptors of the process: no
   other thread may open or close descriptors meanwhile. */
FILE *freopen_safer(const char *name, const char *mode, FILE *stream);

PORTKIT_END_DECLS

#endif
