/** @file
   areadlink: a symbolic link's contents in fresh memory.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_AREADLINK_H
#define PORTKIT_AREADLINK_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Reads the contents of the link NAME (relative to the current directory).
   @return the contents, NUL-terminated, or null on failure.
   @frees the caller frees the result with free; nothing is left allocated on failure.
   @errno readlink's (ENOENT, EINVAL for a name that is not a link, ...), or ENOMEM.
   @threads MT-Safe. Keeps no state. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *areadlink(const char *name);

PORTKIT_END_DECLS

#endif
