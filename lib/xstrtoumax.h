/** @file
   xstrtoumax: checked conversion of a string to an uintmax_t, with optional
   multiplier suffixes; the uintmax_t member of the xstrtol family.

   Errors and errno: as xstrtol. Thread safety: keeps no state; safe to
   call from several threads. */
#ifndef PORTKIT_XSTRTOUMAX_H
#define PORTKIT_XSTRTOUMAX_H

#include "attributes.h"

#include <stdint.h>
#include "xstrtol.h" /* strtol_error and its codes */

PORTKIT_BEGIN_DECLS

/** As xstrtol (see <portkit/xstrtol.h> for the suffixes and the result codes), converting with
   strtoumax and saturating at UINTMAX_MAX. Leading white space is skipped; a '-' after it
   gives XSTRTOL_INVALID (strtoumax alone would wrap it) and leaves *PTR and *VAL untouched.
   The base assertion names this function.
   @return a result code, as xstrtol's.
   @frees nothing is allocated.
   @errno as strtoumax sets it: ERANGE when the digits alone did not fit.
   @threads MT-Safe. Keeps no state.
   @par Example
   Suffixes, an unaccepted suffix that still yields the number, saturation, and the '-' that an
   unsigned conversion refuses:
   @code{.c}
   #include <portkit/xstrtoumax.h>
   #include <assert.h>
   #include <stddef.h>
   #include <stdint.h>

   int main(void) {
     uintmax_t n;
     char *end;
     // The '0' allows a second letter: "KB" is 1000, "KiB" 1024.
     assert(xstrtoumax("4KiB", &end, 10, &n, "kKMG0") == XSTRTOL_OK && n == 4096);
     assert(xstrtoumax("4KB", &end, 10, &n, "kKMG0") == XSTRTOL_OK && n == 4000);
     assert(xstrtoumax("4x", &end, 10, &n, "kKMG0") == XSTRTOL_INVALID_SUFFIX && n == 4);
     assert(end[0] == 'x');
     assert(xstrtoumax("99999999999999999999999", NULL, 10, &n, NULL) == XSTRTOL_OVERFLOW);
     assert(n == UINTMAX_MAX);
     n = 7;
     assert(xstrtoumax(" -1", NULL, 10, &n, NULL) == XSTRTOL_INVALID && n == 7);
     return 0;
   }
   @endcode */
PORTKIT_WARN_UNUSED_RESULT
strtol_error xstrtoumax(const char *s, char **ptr, int base, uintmax_t *val,
                        const char *valid_suffixes);

PORTKIT_END_DECLS

#endif
