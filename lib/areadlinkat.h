/** @file
   areadlinkat: a symbolic link's contents, relative to a directory
   descriptor, in fresh memory.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_AREADLINKAT_H
#define PORTKIT_AREADLINKAT_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Returns the contents of the link NAME, relative to directory FD (or
   AT_FDCWD), NUL-terminated in malloc'ed memory the caller frees, or NULL
   with errno (EBADF for a bad FD with a relative NAME, ENOENT, EINVAL for a
   name that is not a link, ENOMEM, ...). */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *areadlinkat(int fd, const char *name);

PORTKIT_END_DECLS

#endif
