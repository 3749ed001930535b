/** @file
   fd-safer: moves a descriptor off standard input, output and error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_FD_SAFER_H
#define PORTKIT_FD_SAFER_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Moves the descriptor FD off 0, 1 and 2. A negative FD or one above 2 is returned unchanged,
   errno untouched. For FD in 0..2 a duplicate of 3 or higher is made, with FD's close-on-exec
   flag, and FD is closed, even when the duplication fails.
   @return FD, its duplicate, or -1 when the duplication failed.
   @frees the caller owns the descriptor returned; FD is closed when it was moved.
   @errno the duplication's (EMFILE, ...).
   @threads MT-Safe. Keeps no state (the standard descriptors are the process's, as for dup). */
PORTKIT_WARN_UNUSED_RESULT
int fd_safer(int fd);

PORTKIT_END_DECLS

#endif
