/** @file
   freadseek: skip input, through the buffer first.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FREADSEEK_H
#define PORTKIT_FREADSEEK_H

#include "attributes.h"

#include <stddef.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Advances the input stream STREAM by OFFSET bytes, as if that many bytes were read and
   discarded. Buffered bytes (those given back with ungetc first) are consumed by moving the
   read pointer; for the rest, a seekable stream is positioned with one seek (beyond the end of
   the file if need be: the next read reports end of file), any other stream is read and
   discarded in blocks of 4096 bytes on the stack. Skipping past the end of input is not an
   error, nor is a skip beyond any position a file can have (the stream is then left at its end
   with the end-of-file indicator set).
   @return 0, or EOF on a read error (the stream's error indicator is then set) or a failed
   seek.
   @frees nothing is allocated.
   @errno the read's or the seek's.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
int freadseek(FILE *stream, size_t offset);

PORTKIT_END_DECLS

#endif
