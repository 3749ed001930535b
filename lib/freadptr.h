/** @file
   freadptr: direct access to the input a stream has buffered.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FREADPTR_H
#define PORTKIT_FREADPTR_H

#include "attributes.h"

#include <stddef.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Hands out the next bytes STREAM has buffered for reading, without copying, and stores their
   count (at least 1) in *SIZEP. Consume k <= *SIZEP of them with freadseek (STREAM, k). While
   the stream reads bytes given back with ungetc, only those are handed out. Constant time.
   @return a pointer to the bytes, or null, leaving *SIZEP unwritten, when nothing is buffered
   or the stream holds unwritten output.
   @frees the bytes belong to the stream and stay valid until the next operation on it.
   @errno untouched.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
const char *freadptr(FILE *stream, size_t *sizep);

PORTKIT_END_DECLS

#endif
