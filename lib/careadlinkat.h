/** @file
   careadlinkat: read a symbolic link's contents into memory of the right
   size, with a caller-chosen buffer, allocator and link-reading call.

   Thread safety: keeps no state; as safe to call from several threads as
   the allocator and the link-reading function given. */
#ifndef PORTKIT_CAREADLINKAT_H
#define PORTKIT_CAREADLINKAT_H

#include "attributes.h"

#include <stddef.h>
#include <sys/types.h>

#include "allocator.h"

PORTKIT_BEGIN_DECLS

/** Reads the link NAME (relative to directory FD) with READ_LINK, which has readlinkat's
   contract, growing the buffer until the whole contents fit. BUFFER_SIZE 0 ignores BUFFER: a
   short link then costs one allocation of its exact size. READ_LINK failing with ERANGE counts
   as a buffer too small.
   @return the contents, NUL-terminated: in BUFFER itself when they fit in its BUFFER_SIZE
   bytes (compare the result with BUFFER to tell), otherwise in memory from ALLOC (NULL:
   stdlib_allocator), of exactly the contents' length + 1 bytes where ALLOC can shrink; null on
   failure.
   @frees the caller releases an allocated result with ALLOC->free; BUFFER is never released;
   nothing allocated is left on failure.
   @errno READ_LINK's (ENOENT, EINVAL for a name that is not a link, ...); ENOMEM when an
   allocation fails (after ALLOC->on_exhaustion, if any, was called with the size);
   ENAMETOOLONG when the contents would not fit in SSIZE_MAX + 1 bytes.
   @threads MT-Safe. Keeps no state, as long as ALLOC's and READ_LINK's functions are. */
PORTKIT_WARN_UNUSED_RESULT
char *careadlinkat(int fd, const char *name, char *buffer, size_t buffer_size,
                   const struct allocator *alloc,
                   ssize_t (*read_link)(int fd, const char *name, char *buffer, size_t size));

/** readlink(NAME, BUFFER, SIZE) in the shape of readlinkat, for platforms and callers without
   it. FD must be AT_FDCWD: any other value aborts.
   @return readlink's result: the number of bytes placed in BUFFER (not NUL-terminated), or -1.
   @frees nothing is allocated.
   @errno readlink's.
   @threads MT-Safe. Keeps no state. */
ssize_t careadlinkatcwd(int fd, const char *name, char *buffer, size_t size);

PORTKIT_END_DECLS

#endif
