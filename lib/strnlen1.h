/** @file
   strnlen1: bounded string length, terminator included.

   Errors: cannot fail; errno is left alone. Thread safety: pure; safe to
   call from several threads. */
#ifndef PORTKIT_STRNLEN1_H
#define PORTKIT_STRNLEN1_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Measures STRING with its terminating NUL, looking at no more than MAXLEN bytes. Reads no
   byte at or beyond STRING + MAXLEN; MAXLEN 0 reads nothing.
   @return the length of STRING plus one when the NUL lies within the first MAXLEN bytes, else
   MAXLEN.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
size_t strnlen1(const char *string, size_t maxlen);

PORTKIT_END_DECLS

#endif
