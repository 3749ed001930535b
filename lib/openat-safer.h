/** @file
   openat-safer: openat that never returns standard input, output or
   error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_OPENAT_SAFER_H
#define PORTKIT_OPENAT_SAFER_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** As openat(DIRFD, FILE, FLAGS, MODE), but a result in 0..2 is moved to 3 or
   higher (fd_safer; O_CLOEXEC is kept). MODE (an int) is read only when
   FLAGS hold O_CREAT or the whole of O_TMPFILE; otherwise 0 is passed. Returns a descriptor the
   caller owns, or -1 with the errno of openat (or of the move, which then
   leaves no descriptor open). */
PORTKIT_WARN_UNUSED_RESULT
int openat_safer(int dirfd, const char *file, int flags, ...);

PORTKIT_END_DECLS

#endif
