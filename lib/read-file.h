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

/** Reads STREAM from its current position to end of file into a new buffer, followed by a NUL
   that *LENGTH (the byte count) does not include. A regular file is read into a buffer sized
   from its size in one step; other input grows it by half at a time, and the result is shrunk
   to fit.
   @return the buffer, or null on failure, *LENGTH then left alone.
   @frees the caller frees the buffer with free; nothing is left allocated on failure.
   @errno ENOMEM, or the stream's read error.
   @threads MT-Safe. As the C library's stream reads (STREAM locked per call). */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *fread_file(FILE *stream, size_t *length);

/** As fread_file for the file NAME, opened with mode "r" and closed again.
   @return the buffer, or null on failure, *LENGTH then left alone.
   @frees the caller frees the buffer with free; nothing is left allocated on failure.
   @errno from opening, reading or closing the file (a read error wins over a close error).
   @threads MT-Safe. Keeps no state. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *read_file(const char *name, size_t *length);
/** As read_file, with the file opened in binary mode ("rb").
   @return the buffer, or null on failure, *LENGTH then left alone.
   @frees the caller frees the buffer with free; nothing is left allocated on failure.
   @errno from opening, reading or closing the file (a read error wins over a close error).
   @threads MT-Safe. Keeps no state. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *read_binary_file(const char *name, size_t *length);

PORTKIT_END_DECLS

#endif
