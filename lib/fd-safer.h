/** @file
   fd-safer: moves a descriptor off standard input, output and error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_FD_SAFER_H
#define PORTKIT_FD_SAFER_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Returns FD unchanged, without touching errno, when it is negative or above
   2. For FD in 0..2: returns a duplicate of it that is 3 or higher, with
   FD's close-on-exec flag, and closes FD; if the duplication fails, FD is
   closed all the same and the result is -1 with the duplication's errno. */
PORTKIT_WARN_UNUSED_RESULT
int fd_safer(int fd);

PORTKIT_END_DECLS

#endif
