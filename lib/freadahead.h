/** @file
   freadahead: how much input a stream holds in its buffers.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FREADAHEAD_H
#define PORTKIT_FREADAHEAD_H

#include "attributes.h"

#include <stddef.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Counts the bytes STREAM has buffered for reading and not yet consumed: the bytes given back
   with ungetc plus the rest of the main buffer. Constant time; reads the stream object only
   (no system call).
   @return that count; 0 while the stream holds unwritten output. It cannot fail.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
size_t freadahead(FILE *stream);

PORTKIT_END_DECLS

#endif
