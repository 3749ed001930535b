/** @file
   areadlink: a symbolic link's contents in fresh memory.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_AREADLINK_H
#define PORTKIT_AREADLINK_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Returns the contents of the link NAME (relative to the current directory)
   NUL-terminated in malloc'ed memory the caller frees, or NULL with errno
   (ENOENT, EINVAL for a name that is not a link, ENOMEM, ...). */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *areadlink(const char *name);

PORTKIT_END_DECLS

#endif
