/** @file
   open-safer: open that never returns standard input, output or error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_OPEN_SAFER_H
#define PORTKIT_OPEN_SAFER_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** As open(FILE, FLAGS, MODE), but a result in 0..2 is moved to 3 or higher (fd_safer;
   O_CLOEXEC is kept). MODE (an int) is read only when FLAGS hold O_CREAT or the whole of
   O_TMPFILE; otherwise 0 is passed.
   @return a descriptor of 3 or higher, or -1 on failure.
   @frees the caller owns the descriptor and closes it; a failed move leaves no descriptor
   open.
   @errno open's, or the move's.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
int open_safer(const char *file, int flags, ...);

PORTKIT_END_DECLS

#endif
