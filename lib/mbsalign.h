/** @file
   mbsalign: fit a string into a number of screen columns.

   Widths are display columns of the current LC_CTYPE locale (a
   double-width character takes two), not bytes. Text that is too wide is
   cut at a character boundary, characters that cannot be displayed (a tab,
   for instance) become U+FFFD, and the rest is padded with spaces. In a
   locale whose characters are single bytes, or with ALIGN_BYTES_ONLY, one
   byte is one column. No state is kept; the result depends on the calling
   thread's character-type locale. */
#ifndef PORTKIT_MBSALIGN_H
#define PORTKIT_MBSALIGN_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Alignments. The functions take an int: any other value centres too. */
typedef enum {
  ALIGN_TO_LEFT,  /**< spaces after the text */
  ALIGN_TO_RIGHT, /**< spaces before the text */
  ALIGN_TO_CENTER /**< half before, half after; an odd space goes before */
} mbs_align_t;

enum {
  /** Text that is not valid in the locale's encoding, or running out of
     memory, falls back to bytes (one column each) instead of failing. */
  ALIGN_BYTE_FALLBACK = 0x0001,
  /** No multibyte processing at all: one byte, one column. */
  ALIGN_BYTES_ONLY = 0x0002,
  /** Never write spaces before the text. */
  ALIGN_NO_LEADING_SPACES = 0x0004,
  /** Never write spaces after the text. */
  ALIGN_NO_TRAILING_SPACES = 0x0008
};

/** Aligns the NUL-terminated SRC in *WIDTH columns by ALIGN and FLAGS and writes as much of the
   result as fits into DEST, of DEST_SIZE bytes; when DEST_SIZE is not 0 the result is always
   NUL-terminated, even when it had to be cut (possibly inside a multibyte character). DEST may
   be null when DEST_SIZE is 0. On return *WIDTH holds the columns the (possibly truncated)
   text takes, spaces not counted.
   @return the length in bytes of the complete result, terminating NUL not counted, whatever
   DEST_SIZE was (a result below DEST_SIZE was written whole); SIZE_MAX on failure, with DEST
   and *WIDTH untouched.
   @frees nothing survives the call; DEST is the caller's.
   @errno EILSEQ when SRC is not valid in the locale's encoding (or a character must be
   replaced and the encoding has no U+FFFD), ENOMEM when memory ran out or the complete result
   would be SIZE_MAX bytes or more. With ALIGN_BYTE_FALLBACK all but the last case are handled
   as bytes instead.
   @threads MT-Safe locale. Follows the calling thread's LC_CTYPE locale. */
size_t mbsalign(const char *src, char *dest, size_t dest_size, size_t *width, int align, int flags);

/** As mbsalign, into a newly allocated buffer of the right size.
   @return the buffer, or null on failure; *WIDTH is then unspecified.
   @frees the caller frees the buffer with free; nothing is left allocated on failure.
   @errno as mbsalign sets it, and ENOMEM when the buffer cannot be grown.
   @threads MT-Safe locale. Follows the calling thread's LC_CTYPE locale. */
PORTKIT_MALLOC PORTKIT_WARN_UNUSED_RESULT char *ambsalign(const char *src, size_t *width, int align,
                                                          int flags);

PORTKIT_END_DECLS

#endif
