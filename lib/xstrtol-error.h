/** @file
   xstrtol-error: the fatal message for a failed xstrtol-family conversion.

   Errors: never returns; errno is not part of the contract. Thread
   safety: ends the whole process, whichever thread calls it. */
#ifndef PORTKIT_XSTRTOL_ERROR_H
#define PORTKIT_XSTRTOL_ERROR_H

#include "attributes.h"

#include "xstrtol.h" /* strtol_error */

PORTKIT_BEGIN_DECLS

struct option; /**< <getopt.h> */

/** Reports that the argument ARG of an option could not be converted, and ends the program with
   status exit_failure (<portkit/exitfail.h>).

   ERR selects the message (translated through the message catalogue of the default text
   domain):
   XSTRTOL_OVERFLOW                          "%s%s argument '%s' too large"
   XSTRTOL_INVALID_SUFFIX(_OVERFLOW)         "invalid suffix in %s%s argument '%s'"
   XSTRTOL_INVALID                           "invalid %s%s argument '%s'"
   The option is written as "--" and LONG_OPTIONS[OPT_IDX].name when OPT_IDX >= 0, and as the
   character C after "-" (OPT_IDX -1) or after nothing (OPT_IDX -2).

   The line goes out through the C library's error(): standard output is flushed, then the
   program name and ": " (or what error_print_progname writes) and the message go to standard
   error. A caller error aborts with no message: ERR XSTRTOL_OK or unknown, OPT_IDX below -2,
   or OPT_IDX not an entry of LONG_OPTIONS (null, or at or past its terminating entry).
   @par Returns
   never: the program ends (with exit_failure 0, it aborts after the message).
   @frees nothing is freed: the program ends.
   @errno not reported: the program ends.
   @threads MT-Safe race:exit_failure race:program_name. Reads exit_failure and program_name,
   which are not locked; error() locks the streams. */
__attribute__((__noreturn__)) void xstrtol_fatal(strtol_error err, int opt_idx, char c,
                                                 const struct option *long_options,
                                                 const char *arg);

PORTKIT_END_DECLS

#endif
