/** @file
   printf-special: the text of long double NaNs, infinities and zeros.

   The formatting engine (vasnprintf) produces these values itself rather
   than through the C library, so their text is the same on every host:
   a NaN is "nan" or "NAN" with no sign, an infinity "inf" or "INF" with its
   sign, and a zero follows the conversion ('f', 'e', 'g', 'a' and their
   uppercase forms) with the locale's radix character.

   Thread safety: keeps no state; the radix character follows the calling
   thread's LC_NUMERIC locale. */
#ifndef PORTKIT_PRINTF_SPECIAL_H
#define PORTKIT_PRINTF_SPECIAL_H

#include "attributes.h"

#include <stddef.h>

#include "printf-parse.h"

PORTKIT_BEGIN_DECLS

/** Size of the caller's buffer for printf_special_format: texts that fit
   (with their NUL) need no heap memory. */
enum { PRINTF_SPECIAL_BUFSIZE = 700 };

/** Tells whether DIRECTIVE, whose arguments ARGS holds, is one this module formats: a
   floating-point conversion whose value slot has kind SLOT_LONG_DOUBLE and holds a NaN (in the
   sense of rpl_isnanl), an infinity or a zero.
   @return 1 when it is, else 0.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
int printf_special_wanted(const printf_directive *directive, const printf_arg_table *args);

/** Formats DIRECTIVE (one that printf_special_wanted accepts) with its flags, width and
   precision, '*' arguments taken from ARGS. The text goes into BUF, which has
   PRINTF_SPECIAL_BUFSIZE bytes, when it fits, else into a new block from malloc.
   @return the NUL-terminated text (BUF or the block), its length stored in *LEN; null on
   failure.
   @frees the caller frees a result that is not BUF with free.
   @errno ENOMEM when the size overflows or malloc fails; otherwise untouched.
   @threads MT-Safe. Keeps no state. */
char *printf_special_format(const printf_directive *directive, const printf_arg_table *args,
                            char *buf, size_t *len);

PORTKIT_END_DECLS

#endif
