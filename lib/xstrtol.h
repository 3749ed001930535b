/** @file
   xstrtol: checked conversion of a string to a long, with optional
   multiplier suffixes such as "k", "M" or "MB".

   The same family for other types: xstrtoimax (intmax_t),
   xstrtoul (unsigned long) and xstrtoumax (uintmax_t), each in its own
   header; they share the result codes declared here. Failure messages for
   these codes: <portkit/xstrtol-error.h>.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_XSTRTOL_H
#define PORTKIT_XSTRTOL_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Result of a conversion. The two middle bits combine: a number that did
   not fit and is followed by a bad suffix gives XSTRTOL_INVALID_SUFFIX_OVERFLOW. */
typedef enum strtol_error {
  XSTRTOL_OK = 0,                      /**< converted; no bad suffix left over */
  XSTRTOL_OVERFLOW = 1,                /**< did not fit; the value is saturated */
  XSTRTOL_INVALID_SUFFIX = 2,          /**< characters follow that are no accepted suffix */
  XSTRTOL_INVALID_SUFFIX_OVERFLOW = 3, /**< both of the above */
  XSTRTOL_INVALID = 4                  /**< no number, base 1, or a '-' for an unsigned type */
} strtol_error;

/** Converts S with strtol in BASE and stores the result in *VAL. A base outside 0 to 36 is a
   caller error: it ends the process with the C library's assertion report, in every build.
   Base 1, which no conversion accepts, gives XSTRTOL_INVALID.

   VALID_SUFFIXES, when not null, lists the suffix letters accepted after the number (a bare
   suffix such as "k" counts as one unit of it): b 512, B 1024, c 1, w 2, and K/k, M/m, G/g,
   T/t, P, E, Z, Y for the 1st to 8th power of 1024. A '0' in VALID_SUFFIXES is no letter: it
   allows a second letter, "B" or "D" for powers of 1000 ("1MB" is 1000000) and "iB" for powers
   of 1024. With VALID_SUFFIXES null, characters after the number are not examined.

   When PTR is not null, *PTR receives the position after what was consumed. A product that
   does not fit saturates at the type's limit.
   @return a result code; *VAL is written on every result except XSTRTOL_INVALID, so a caller
   that accepts XSTRTOL_INVALID_SUFFIX still gets the scaled number.
   @frees nothing is allocated.
   @errno as strtol set it: ERANGE when the digits alone did not fit.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
strtol_error xstrtol(const char *s, char **ptr, int base, long *val, const char *valid_suffixes);

PORTKIT_END_DECLS

#endif
