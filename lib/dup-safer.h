/** @file
   dup-safer: duplication that never lands on standard input, output or
   error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_DUP_SAFER_H
#define PORTKIT_DUP_SAFER_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Duplicates FD onto a descriptor of 3 or higher. FD itself stays open. The duplicate does not
   carry the close-on-exec flag.
   @return the new descriptor, or -1 on failure.
   @frees the caller owns the new descriptor and closes it.
   @errno as F_DUPFD's (EBADF, EMFILE, ...).
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
int dup_safer(int fd);

PORTKIT_END_DECLS

#endif
