/** @file
   areadlink-with-size: a symbolic link's contents in fresh memory, starting
   from the caller's guess at their length.

   Thread safety: keeps no state; safe to call from several threads. */
#ifndef PORTKIT_AREADLINK_WITH_SIZE_H
#define PORTKIT_AREADLINK_WITH_SIZE_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Reads the contents of the link NAME, starting from the size hint SIZE. SIZE is the expected
   length without the NUL (for instance st_size from lstat): a right guess up to 1024 costs one
   allocation and one readlink; larger guesses start at 1025 bytes, so a bogus one cannot cause
   a huge allocation; the buffer doubles until the contents fit. The result is not shrunk.
   @return the contents, NUL-terminated, or null on failure.
   @frees the caller frees the result with free; nothing is left allocated on failure.
   @errno readlink's (ENOENT, EINVAL for a name that is not a link, ...), malloc's ENOMEM, and
   ENOMEM when the contents would not fit in SSIZE_MAX bytes.
   @threads MT-Safe. Keeps no state. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *areadlink_with_size(const char *name, size_t size);

PORTKIT_END_DECLS

#endif
