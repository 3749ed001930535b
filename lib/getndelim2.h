/** @file
   getndelim2: read a record ending in either of two delimiters, with a
   limit on the buffer's growth.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_GETNDELIM2_H
#define PORTKIT_GETNDELIM2_H

#include "attributes.h"

#include <stddef.h>
#include <stdio.h>
#include <sys/types.h>

PORTKIT_BEGIN_DECLS

/** Reads from STREAM up to and including the first byte equal to DELIM1 or DELIM2, or to end of
   file, and stores the bytes at *LINEPTR + OFFSET, followed by a NUL. A delimiter of EOF
   stands for none; with both EOF the rest of the stream is read.

   The buffer *LINEPTR is a malloc'd one of *LINESIZE bytes, or null (then *LINESIZE is
   ignored and a buffer of min(NMAX, 64) bytes is allocated). The buffer grows as needed, but
   never beyond NMAX bytes (a larger buffer is used as it is); the whole record is consumed
   from the stream all the same, and the bytes that do not fit are dropped.
   @return the number of bytes stored after OFFSET, not counting the NUL (at most SSIZE_MAX);
   -1 when no byte was stored: at end of file (ferror tells a read error apart), on memory
   exhaustion (the part of the record read so far is consumed and not terminated), or when
   there is no room at all (OFFSET beyond the buffer, or a full buffer that may not grow;
   nothing consumed). A call that stores nothing still writes the NUL at OFFSET if the buffer
   has a byte for it and either OFFSET is above 0 or a delimiter ended the record (whose bytes
   did not fit); other failures write no NUL.
   @frees on return *LINEPTR and *LINESIZE describe the buffer, which the caller frees with
   free, even on failure, except when allocating the very first buffer failed (both are then
   untouched).
   @errno ENOMEM on memory exhaustion; the read's on a read error; untouched when there is no
   room.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
PORTKIT_WARN_UNUSED_RESULT
ssize_t getndelim2(char **lineptr, size_t *linesize, size_t offset, size_t nmax, int delim1,
                   int delim2, FILE *stream);

PORTKIT_END_DECLS

#endif
