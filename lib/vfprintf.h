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

/** As vfprintf(FP, FORMAT, AP), with the directives of vasnprintf: formats the whole text,
   straight into FP's buffer when the stream is fully buffered and writing with at least 2000
   bytes free there, else into a 2000-byte stack array (or the heap) and then with one fwrite.
   Output that fits that room, by vasnprintf's rule of one spare byte after each directive it
   hands to snprintf, needs no heap memory.
   @return the number of bytes written, or -1 on failure: when formatting failed nothing is
   written and FP's error indicator is set; when the write fell short the stream has set its
   own error indicator; when the text is longer than INT_MAX bytes it has been written and the
   error indicator is set.
   @frees no memory survives any path.
   @errno vasnprintf's when formatting failed; the write's when it fell short; EOVERFLOW for a
   text longer than INT_MAX bytes.
   @threads MT-Safe locale. As fwrite on FP (FP locked for the write while the process has more
   than one thread); the text follows the calling thread's locale. */
PORTKIT_FORMAT_PRINTF(2, 0)
int rpl_vfprintf(FILE *fp, const char *format, va_list ap);

PORTKIT_END_DECLS

#endif
