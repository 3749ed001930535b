/** @file
   fflush: stream flush that keeps an input stream's position.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FFLUSH_H
#define PORTKIT_FFLUSH_H

#include "attributes.h"

#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** As fflush(STREAM), but an input stream (or an update stream whose last operation was a read)
   that is reading from its push-back area is first re-seeked to its current position, so the
   position the reader sees survives the flush and the pushed-back bytes are dropped. A null
   STREAM flushes every output stream.
   @return 0, or EOF on failure.
   @frees nothing is allocated.
   @errno fflush's or the seek's.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
int rpl_fflush(FILE *stream);

PORTKIT_END_DECLS

#endif
