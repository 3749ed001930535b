/** @file
   vasnprintf: formatted output into a caller buffer or a new heap block.

   Full POSIX directives: positional arguments "n$", '*' widths and
   precisions from any position, every size modifier, "%n". A format
   without positions is produced in one pass, each argument taken as its
   directive is met; a format with positions, or one with a directive that
   the C library must produce, is parsed whole and every argument fetched
   first. Either way the text is the same.

   Produced here, byte for byte as glibc's snprintf writes them: "%%",
   "%n", integers ("diouxX", any size, grouped with the apostrophe flag),
   characters and strings, narrow and wide (in the locale's encoding, as
   wcrtomb and wcsrtombs convert them; a precision on "%ls" counts bytes
   and never splits a character), pointers, and doubles and long doubles
   ("fFeEgGaA") in every rounding mode, with the locale's radix character
   and grouping, whatever the denormal settings (a program built with
   -Ofast or -ffast-math flushes them). Long double NaNs, infinities and
   zeros have this library's own text: a NaN never shows a sign. A null
   "%s" or "%ls" argument prints as "(NULL)". The 'I' flag gives "diu" and
   "fFeEgG" the locale's output digits (an integer's width and precision
   count their bytes, a floating-point text's width its characters, as in
   glibc). No directive is handed to the C library's printf functions.

   Size modifiers as the parser reads them: 'L' on an integer conversion is
   long long; "%Ls" and "%Lc" read a narrow string and a narrow character
   (only 'l', and 'C' and 'S', make them wide); 'j', 'z' (or 'Z') and 't'
   read intmax_t, size_t and ptrdiff_t, in their own widths; 'q' is not a
   modifier. */
#ifndef PORTKIT_VASNPRINTF_H
#define PORTKIT_VASNPRINTF_H

#include "attributes.h"

#include <stdarg.h>
#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Formats FORMAT with the arguments AP, which is consumed. OUT_BUF may be null; otherwise its
   size in bytes is *OUT_LEN on entry. The output may exceed INT_MAX bytes in total.
   @return the NUL-terminated output, its length (the NUL not counted) stored in *OUT_LEN: OUT_BUF
   itself when the output fitted into it (its NUL included, and one spare byte beyond each
   converted directive's text when it was written: the room snprintf needs to tell a whole text
   from a cut one), otherwise a new heap block; compare the result with OUT_BUF to tell the cases
   apart. On failure null, *OUT_LEN unchanged and OUT_BUF possibly written to.
   @frees the caller frees a heap result with free; OUT_BUF is never freed; on failure nothing is
   left allocated.
   @errno EINVAL: the format is not acceptable, explicit positions leave a gap, or snprintf failed
   without saying why. EILSEQ: a wide character or string that the locale cannot encode ("%lc",
   "%ls"), as snprintf reports it. ENOMEM: memory is exhausted, or a size overflows. EOVERFLOW:
   one directive's text would be INT_MAX - 1 bytes or more (a width or precision of that size, a
   '*' width of INT_MIN, a width or precision written above INT_MAX), or the C library gave an
   empty text for a floating-point conversion. On success errno is as the caller left it.
   @threads MT-Safe locale. Keeps no state. The text follows the calling thread's LC_NUMERIC and
   LC_CTYPE locale and floating-point environment at the time of the call.
   @par Example
   A caller's buffer when the text fits, a new block when it does not; the result says which:
   @code{.c}
   #include <portkit/vasnprintf.h>
   #include <assert.h>
   #include <stdarg.h>
   #include <stdlib.h>
   #include <string.h>

   PORTKIT_FORMAT_PRINTF(3, 4)
   static char *format(char *buf, size_t *len, const char *fmt, ...) {
     va_list ap;
     va_start(ap, fmt);
     char *s = vasnprintf(buf, len, fmt, ap);
     va_end(ap);
     return s;
   }

   int main(void) {
     char buf[16];
     size_t len = sizeof buf;
     char *s = format(buf, &len, "%d-%s", 42, "ok");
     assert(s == buf && len == 5 && strcmp(buf, "42-ok") == 0);
     len = sizeof buf;
     s = format(buf, &len, "%40s", "wide");  // 40 bytes and the NUL do not fit in BUF
     if (s == NULL) return 1;                // errno says why: ENOMEM, EOVERFLOW...
     assert(s != buf && len == 40 && strlen(s) == 40);
     free(s);                                // only a result that is not BUF
     return 0;
   }
   @endcode */
PORTKIT_FORMAT_PRINTF(3, 0)
PORTKIT_WARN_UNUSED_RESULT char *vasnprintf(char *out_buf, size_t *out_len, const char *format,
                                            va_list ap);

/** vasnprintf with the arguments given after FORMAT.
   @return what vasnprintf returns for them, with the same *OUT_LEN.
   @frees as vasnprintf: the caller frees a heap result with free; OUT_BUF is never freed.
   @errno as vasnprintf.
   @threads MT-Safe locale. As vasnprintf: keeps no state. */
PORTKIT_FORMAT_PRINTF(3, 4)
PORTKIT_WARN_UNUSED_RESULT char *asnprintf(char *out_buf, size_t *out_len, const char *format, ...);

PORTKIT_END_DECLS

#endif
