/** @file
   fopen-safer: fopen whose stream is never on standard input, output or
   error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_FOPEN_SAFER_H
#define PORTKIT_FOPEN_SAFER_H

#include "attributes.h"

#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** As fopen(FILE, MODE); when the stream landed on descriptor 0, 1 or 2 it is closed and
   reopened with fdopen(MODE) on a duplicate that is 3 or higher (close-on-exec when the
   original was).
   @return the stream, or null on failure.
   @frees the caller closes the stream with fclose; no stream or descriptor is left open on
   failure.
   @errno that of the first failing step.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
FILE *fopen_safer(const char *file, const char *mode);

PORTKIT_END_DECLS

#endif
