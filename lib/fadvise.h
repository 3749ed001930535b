/** @file
   fadvise: fire-and-forget access-pattern advice for descriptors and
   streams. The advice values are the platform's POSIX_FADV_ constants.

   Thread safety: keeps no state; safe to call from several threads (the
   stream's descriptor is only read). */
#ifndef PORTKIT_FADVISE_H
#define PORTKIT_FADVISE_H

#include "attributes.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>

PORTKIT_BEGIN_DECLS

/** Advises the system that descriptor FD will be accessed as ADVICE says over LEN bytes from
   OFFSET (LEN 0: to the end of the file). Advice is only a hint: every failure (a descriptor
   that is not open, a pipe, advice the platform rejects) is ignored.
   @par Returns
   nothing; failures are not reported.
   @frees nothing is allocated.
   @errno left as it was.
   @threads MT-Safe. Keeps no state. */
void fdadvise(int fd, off_t offset, off_t len, int advice);

/** As fdadvise over the whole file under STREAM. A null STREAM, or one with no descriptor (a
   memory stream), is accepted and ignored.
   @par Returns
   nothing; failures are not reported.
   @frees nothing is allocated.
   @errno left as it was.
   @threads MT-Safe. Keeps no state. */
void fadvise(FILE *stream, int advice);

PORTKIT_END_DECLS

#endif
