/** @file
   read-file: read a whole stream or file into one allocated buffer.

   Thread safety: keeps no state; fread_file's stream is used by one thread
   at a time. */
#ifndef PORTKIT_READ_FILE_H
#define PORTKIT_READ_FILE_H

#include "attributes.h"

#include <stddef.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Reads STREAM from its current position to end of file into a new buffer,
   followed by a NUL that *LENGTH (the byte count) does not include; the
   caller frees the buffer. A regular file is read into a buffer sized from
   its size in one step; other input grows it by half at a time, and the
   result is shrunk to fit. On failure returns null with errno set (ENOMEM,
   or the stream's read error), allocates nothing and leaves *LENGTH alone. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *fread_file(FILE *stream, size_t *length);

/** As fread_file for the file NAME opened with mode "r" (read_file) or "rb"
   (read_binary_file) and closed again. On failure returns null with errno
   from opening, reading or closing the file (a read error wins over a close
   error), allocates nothing and leaves *LENGTH alone. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *read_file(const char *name, size_t *length);
/** As read_file, with the file opened in binary mode ("rb"). */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *read_binary_file(const char *name, size_t *length);

PORTKIT_END_DECLS

#endif
