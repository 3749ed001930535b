/** @file
   i-ring: a stack of the 4 most recent int values, without allocation.

   The caller embeds the record. Popping returns the value pushed last; a
   push into a full ring overwrites the oldest value and hands it back.
   Slots not in use hold a default value chosen at initialisation.

   Errors: none of these calls fails or touches errno. Thread safety: a
   ring is used by one thread at a time; separate rings are independent. */
#ifndef PORTKIT_I_RING_H
#define PORTKIT_I_RING_H

#include "attributes.h"

#include <stdbool.h>

PORTKIT_BEGIN_DECLS

enum { I_RING_SIZE = 4 };

/** The ring; the caller owns it (it holds no pointer). */
typedef struct i_ring {
  int slots[I_RING_SIZE]; /**< the values, newest at front */
  int default_value;      /**< the content of a slot not in use */
  unsigned int front;     /**< index of the newest value */
  unsigned int back;      /**< index of the oldest value */
  bool empty;             /**< whether no value is held */
} i_ring;

/** Makes RING empty, every slot DEFAULT_VALUE.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:ring. Safe on distinct rings; a ring is used by one thread at a time. */
void i_ring_init(i_ring *ring, int default_value);

/** Tells whether RING holds no value.
   @return true when it holds none.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:ring. Safe on distinct rings; a ring is used by one thread at a time. */
bool i_ring_empty(const i_ring *ring);

/** Pushes VALUE.
   @return the value it overwrote: the oldest value when the ring was full, else the default
   value. It cannot fail.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:ring. Safe on distinct rings; a ring is used by one thread at a time. */
int i_ring_push(i_ring *ring, int value);

/** Removes the newest value. Popping an empty ring aborts.
   @return the value removed.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:ring. Safe on distinct rings; a ring is used by one thread at a time. */
int i_ring_pop(i_ring *ring);

PORTKIT_END_DECLS

#endif
