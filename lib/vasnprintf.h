/** @file
   vasnprintf: formatted output into a caller buffer or a new heap block.

   Full POSIX directives (positional arguments "n$", '*' widths and
   precisions from any position, every size modifier, "%n"). The whole
   format is parsed first and every argument fetched, then the output is
   produced directive by directive. Produced here, byte for byte as glibc's
   snprintf writes them: "%%", "%n", integers ("diouxX", any size), narrow
   characters and strings, pointers, and doubles ("fFeEgG") while the
   rounding mode is to nearest and the locale's radix character is '.';
   long double NaNs, infinities and zeros have this library's own text.
   Every other directive (the apostrophe and 'I' flags, wide characters and
   strings, other long doubles, "aA", doubles under another rounding mode
   or radix) is rebuilt without its position and handed to snprintf.
   Reentrant: no state survives a call.

   Thread safety: keeps no state; safe to call from several threads; the
   output follows the calling thread's LC_NUMERIC and LC_CTYPE locale. */
#ifndef PORTKIT_VASNPRINTF_H
#define PORTKIT_VASNPRINTF_H

#include "attributes.h"

#include <stdarg.h>
#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Formats FORMAT with the arguments AP (which is consumed).
   OUT_BUF may be null; otherwise *OUT_LEN is its size in bytes on entry.
   On success returns the NUL-terminated output and stores its length (the
   NUL not counted) in *OUT_LEN. The result is OUT_BUF itself when the output
   fitted with one byte to spare after each snprintf-produced directive;
   otherwise it is a new heap block that the caller frees with free. Compare
   the result with OUT_BUF to tell the cases apart. The output may exceed
   INT_MAX bytes.
   On failure returns null with *OUT_LEN unchanged and nothing left
   allocated (OUT_BUF is never freed, but may have been written to); errno:
     EINVAL     the format is not acceptable, or explicit positions leave a
                gap, or snprintf failed without saying why;
     EILSEQ     a character or wide string the locale cannot encode ("%lc",
                "%ls"), as snprintf reports it;
     ENOMEM     memory is exhausted or a size overflows;
     EOVERFLOW  one directive's text needs INT_MAX bytes or more, or the C
                library gave an empty text for a floating-point conversion.
   On success errno is as the caller left it. */
PORTKIT_FORMAT_PRINTF(3, 0)
PORTKIT_WARN_UNUSED_RESULT char *vasnprintf(char *out_buf, size_t *out_len, const char *format,
                                            va_list ap);

PORTKIT_END_DECLS

#endif
