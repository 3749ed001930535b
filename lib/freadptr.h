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

/** Returns a pointer to the next bytes STREAM has buffered for reading and
   stores their count (at least 1) in *SIZEP. The memory belongs to the
   stream and stays valid until the next operation on it; consume k <= *SIZEP
   of the bytes with freadseek (STREAM, k). While the stream reads bytes given
   back with ungetc, only those are handed out. Returns null, leaving *SIZEP
   unwritten, when nothing is buffered or the stream holds unwritten output.
   Constant time; no lock, errno untouched. */
const char *freadptr(FILE *stream, size_t *sizep);

PORTKIT_END_DECLS

#endif
