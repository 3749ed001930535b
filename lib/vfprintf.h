/** @file
   vfprintf: formatted output to a stream through vasnprintf.

   Thread safety: formatting keeps no state; once the process has more than
   one thread, the stream's lock is held while the text is formatted and
   written, so it goes out as one piece; marking the error indicator after
   a failure does not take the lock. */
#ifndef PORTKIT_VFPRINTF_H
#define PORTKIT_VFPRINTF_H

#include "attributes.h"

#include <stdarg.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** As vfprintf(FP, FORMAT, AP), with the directives of vasnprintf: formats
   the whole text, straight into FP's buffer when the stream is fully
   buffered and writing with room to spare there, else into a stack array
   (or the heap) and then with one fwrite. Returns the number of
   bytes written, or -1 with errno set:
   - formatting failed (errno from vasnprintf): nothing is written and FP's
     error indicator is set;
   - the write fell short: errno as the write left it; the stream has set
     its own error indicator;
   - the text is longer than INT_MAX bytes: EOVERFLOW and the error
     indicator set, although the text has been written.
   Output that fits the stream buffer's free space (when at least 2000
   bytes are free) or a 2000-byte stack array, by vasnprintf's rule of one
   spare byte after each converted directive, needs no heap memory; none
   survives any path. */
PORTKIT_FORMAT_PRINTF(2, 0)
int rpl_vfprintf(FILE *fp, const char *format, va_list ap);

PORTKIT_END_DECLS

#endif
