/** @file
   opendir-safer: opendir whose directory stream is never on standard input,
   output or error.

   Thread safety: keeps no state; descriptors another thread opens or
   closes meanwhile may change which number results, never its rule. */
#ifndef PORTKIT_OPENDIR_SAFER_H
#define PORTKIT_OPENDIR_SAFER_H

#include "attributes.h"

#include <dirent.h>

PORTKIT_BEGIN_DECLS

/** As opendir(NAME); when the stream's descriptor is 0, 1 or 2, the stream is replaced by one
   on a close-on-exec duplicate that is 3 or higher.
   @return the directory stream, or null on failure.
   @frees the caller closes the stream with closedir (which closes its descriptor); nothing is
   left open on failure.
   @errno that of the first failing step.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
DIR *opendir_safer(const char *name);

PORTKIT_END_DECLS

#endif
