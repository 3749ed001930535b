/** @file
   memchr2: find the first of two bytes in a memory block.

   Errors: cannot fail; errno is left alone. Thread safety: pure; safe to
   call from several threads. */
#ifndef PORTKIT_MEMCHR2_H
#define PORTKIT_MEMCHR2_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** Finds the first byte of the N bytes at BLOCK that equals C1 or C2 (each converted to
   unsigned char). Reads no byte outside the block. With C1 and C2 equal, it is memchr.
   @return a pointer to that byte, or null when none does or N is 0.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
void *memchr2(const void *block, int c1, int c2, size_t n);

PORTKIT_END_DECLS

#endif
