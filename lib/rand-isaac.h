/** @file
   rand-isaac: the ISAAC-64 pseudo-random generator.

   No allocation and no global state: the caller owns the state record.
   Not cryptographically vetted; use it where speed and a long period matter.
   Safe for concurrent use on distinct states.

   Errors: cannot fail; errno is left alone. Thread safety: a state is used
   by one thread at a time; separate states are independent. */
#ifndef PORTKIT_RAND_ISAAC_H
#define PORTKIT_RAND_ISAAC_H

#include "attributes.h"

#include <stdint.h>

PORTKIT_BEGIN_DECLS

enum { ISAAC_WORDS = 256 };

/** A generator's whole state; the caller owns it. */
typedef struct isaac_state {
  uint64_t m[ISAAC_WORDS]; /**< generator memory; before seeding, the seed */
  uint64_t a;              /**< accumulator */
  uint64_t b;              /**< previous result */
  uint64_t c;              /**< counter, one step per refill */
} isaac_state;

/** Mixes the seed material in S->m into a ready state and clears a, b and c.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:state. Safe on distinct states. */
void isaac_seed(isaac_state *s);

/** Writes the next 256 output words to RESULT (which is only written, never read) and advances
   S. The state may be copied bit for bit: copies produce the same stream.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:state. Safe on distinct states; a state is used by one thread at a time. */
void isaac_refill(isaac_state *s, uint64_t result[ISAAC_WORDS]);

PORTKIT_END_DECLS

#endif
