#include "i-ring.h"

#include <stdlib.h>

namespace {

constexpr unsigned int kMask = I_RING_SIZE - 1;
static_assert((I_RING_SIZE & kMask) == 0, "ring size is a power of two");

} // namespace

void i_ring_init(i_ring *ring, int default_value) {
  ring->empty = true;
  ring->front = 0;
  ring->back = 0;
  ring->default_value = default_value;
  for (int &slot : ring->slots) slot = default_value;
}

bool i_ring_empty(const i_ring *ring) { return ring->empty; }

int i_ring_push(i_ring *ring, int value) {
  // An empty ring fills the slot at front; otherwise front moves on first.
  const unsigned int step = ring->empty ? 0 : 1;
  const unsigned int dest = (ring->front + step) & kMask;
  const int old = ring->slots[dest];
  ring->front = dest;
  ring->slots[dest] = value;
  // Reaching back means the ring was full: the oldest value goes.
  if (dest == ring->back) ring->back = (ring->back + step) & kMask;
  ring->empty = false;
  return old;
}

int i_ring_pop(i_ring *ring) {
  if (ring->empty) abort();
  const int value = ring->slots[ring->front];
  ring->slots[ring->front] = ring->default_value;
  if (ring->front == ring->back)
    ring->empty = true;
  else
    ring->front = (ring->front + kMask) & kMask;
  return value;
}
