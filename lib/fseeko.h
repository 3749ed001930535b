/** @file
   fseeko: stream seek that goes straight to the descriptor when the
   stream's buffers are empty.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FSEEKO_H
#define PORTKIT_FSEEKO_H

#include "attributes.h"

#include <stdio.h>
#include <sys/types.h>

PORTKIT_BEGIN_DECLS

/** As fseeko(STREAM, OFFSET, WHENCE). When nothing is buffered for reading or writing, the
   stream has no push-back area and it has a descriptor (memory streams go through fseeko),
   seeks the descriptor with lseek, clears the end-of-file indicator and updates the stream's
   cached offset (the error indicator is left alone).
   @return 0, or -1 on failure; a failed lseek leaves the stream untouched.
   @frees nothing is allocated.
   @errno lseek's or fseeko's.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
int rpl_fseeko(FILE *stream, off_t offset, int whence);

PORTKIT_END_DECLS

#endif
