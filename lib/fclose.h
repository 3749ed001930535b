/** @file
   fclose: stream close that leaves a seekable input descriptor positioned
   after what was consumed.

   Thread safety: a stream is used by one thread at a time while this runs:
   the call reaches into the stream's buffer without taking its lock. */
#ifndef PORTKIT_FCLOSE_H
#define PORTKIT_FCLOSE_H

#include "attributes.h"

#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Closes and frees STREAM in every case, as fclose does. A stream with a seekable descriptor
   is flushed with rpl_fflush first (so a shared descriptor's position matches what was read);
   input streams on pipes and terminals are not.
   @return 0, or EOF on failure; a failed flush makes the result EOF even when the close
   worked.
   @frees STREAM is freed, whatever the result.
   @errno the flush's when it failed, else the close's.
   @threads MT-Safe race:stream. STREAM's fields are read and changed without its lock: no other
   thread may use STREAM meanwhile. */
int rpl_fclose(FILE *stream);

PORTKIT_END_DECLS

#endif
