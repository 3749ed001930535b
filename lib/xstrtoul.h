/** @file
   xstrtoul: checked conversion of a string to an unsigned long, with optional
   multiplier suffixes; the unsigned long member of the xstrtol family.

   Errors and errno: as xstrtol. Thread safety: keeps no state; safe to
   call from several threads. */
#ifndef PORTKIT_XSTRTOUL_H
#define PORTKIT_XSTRTOUL_H

#include "attributes.h"

#include "xstrtol.h" /* strtol_error and its codes */

PORTKIT_BEGIN_DECLS

/** As xstrtol (see <portkit/xstrtol.h> for the suffixes and the result codes), converting with
   strtoul and saturating at ULONG_MAX. Leading white space is skipped; a '-' after it gives
   XSTRTOL_INVALID (strtoul alone would wrap it) and leaves *PTR and *VAL untouched. The base
   assertion names this function.
   @return a result code, as xstrtol's.
   @frees nothing is allocated.
   @errno as strtoul sets it: ERANGE when the digits alone did not fit.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
strtol_error xstrtoul(const char *s, char **ptr, int base, unsigned long *val,
                      const char *valid_suffixes);

PORTKIT_END_DECLS

#endif
