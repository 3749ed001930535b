/** @file
   fflush: stream flush that keeps an input stream's position.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FFLUSH_H
#define PORTKIT_FFLUSH_H

#include "attributes.h"

#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** As fflush(STREAM), but an input stream (or an update stream whose last
   operation was a read) that is reading from its push-back area is first
   re-seeked to its current position, so the position the reader sees
   survives the flush and the pushed-back bytes are dropped. A null STREAM
   flushes every output stream. Returns 0, or EOF with errno set. */
int rpl_fflush(FILE *stream);

PORTKIT_END_DECLS

#endif
