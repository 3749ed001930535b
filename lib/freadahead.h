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

/** Returns the number of bytes STREAM has buffered for reading and not yet
   consumed: the bytes given back with ungetc plus the rest of the main
   buffer. Returns 0 while the stream holds unwritten output. Constant time;
   reads the stream object only (no lock, no system call, errno untouched). */
size_t freadahead(FILE *stream);

PORTKIT_END_DECLS

#endif
