/** @file
   strnlen1: bounded string length, terminator included.

   Errors: cannot fail; errno is left alone. Thread safety: pure; safe to
   call from several threads. */
#ifndef PORTKIT_STRNLEN1_H
#define PORTKIT_STRNLEN1_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Returns the length of STRING plus one (its terminating NUL counted) when
   the NUL lies within the first MAXLEN bytes, else MAXLEN. Reads no byte at
   or beyond STRING + MAXLEN; MAXLEN 0 reads nothing and returns 0. */
size_t strnlen1(const char *string, size_t maxlen);

PORTKIT_END_DECLS

#endif
