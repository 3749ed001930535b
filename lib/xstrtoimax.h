/** @file
   xstrtoimax: checked conversion of a string to an intmax_t, with optional
   multiplier suffixes; the intmax_t member of the xstrtol family.

   Errors and errno: as xstrtol. Thread safety: keeps no state; safe to
   call from several threads. */
#ifndef PORTKIT_XSTRTOIMAX_H
#define PORTKIT_XSTRTOIMAX_H

#include "attributes.h"

#include <stdint.h>
#include "xstrtol.h" /* strtol_error and its codes */

PORTKIT_BEGIN_DECLS

/** As xstrtol (see <portkit/xstrtol.h> for the suffixes and the result codes), converting with
   strtoimax and saturating at the limits of intmax_t. The base assertion names this function.
   @return a result code, as xstrtol's.
   @frees nothing is allocated.
   @errno as strtoimax sets it: ERANGE when the digits alone did not fit.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
strtol_error xstrtoimax(const char *s, char **ptr, int base, intmax_t *val,
                        const char *valid_suffixes);

PORTKIT_END_DECLS

#endif
