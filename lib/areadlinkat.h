/** @file
   areadlinkat: a symbolic link's contents, relative to a directory
   descriptor, in fresh memory.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_AREADLINKAT_H
#define PORTKIT_AREADLINKAT_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Reads the contents of the link NAME, relative to the directory FD (or AT_FDCWD).
   @return the contents, NUL-terminated, or null on failure.
   @frees the caller frees the result with free; nothing is left allocated on failure.
   @errno readlinkat's (EBADF for a bad FD with a relative NAME, ENOENT, EINVAL for a name that
   is not a link, ...), or ENOMEM.
   @threads MT-Safe. Keeps no state. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *areadlinkat(int fd, const char *name);

PORTKIT_END_DECLS

#endif
