/** @file
   dup-safer: duplication that never lands on standard input, output or
   error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_DUP_SAFER_H
#define PORTKIT_DUP_SAFER_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Returns a new descriptor, 3 or higher, for the open file of FD; the caller
   owns it. FD itself stays open. The duplicate does not carry the
   close-on-exec flag. -1 with errno (as F_DUPFD: EBADF, EMFILE ...) on
   failure. */
PORTKIT_WARN_UNUSED_RESULT
int dup_safer(int fd);

PORTKIT_END_DECLS

#endif
