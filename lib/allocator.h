/** @file
   allocator: a record of allocation functions, for modules that let the
   caller choose where their results live.

   Errors: the allocator's functions report failure by returning null and
   need not set errno; a function given an allocator reports its failures
   itself (careadlinkat: ENOMEM). Thread safety: stdlib_allocator is
   constant and may be shared by any number of threads. */
#ifndef PORTKIT_ALLOCATOR_H
#define PORTKIT_ALLOCATOR_H

#include "attributes.h"

#include <stddef.h>

PORTKIT_BEGIN_DECLS

/** The allocation functions a caller chooses for a function that
   allocates (careadlinkat); stdlib_allocator is malloc, realloc and free. */
struct allocator {
  /** Returns a block of SIZE bytes, or NULL. */
  void *(*allocate)(size_t size);
  /** Resizes PTR (from allocate) to SIZE bytes and returns it, or NULL,
     which leaves PTR valid. Only ever used to shrink a finished result;
     may be NULL. */
  void *(*reallocate)(void *ptr, size_t size);
  /** Releases a block from allocate or reallocate. */
  void (*free)(void *ptr);
  /** Called once with the size whose allocation failed, before the failure
     is reported as ENOMEM; may be NULL. It may also not return. */
  void (*on_exhaustion)(size_t size);
};

/** malloc, realloc and free; no on_exhaustion. */
extern const struct allocator stdlib_allocator;

PORTKIT_END_DECLS

#endif
