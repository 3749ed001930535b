/*
 * Pushes one value, pops it back and expects an empty ring.
 */
#include <portkit/i-ring.h>

int main(void) {
  i_ring ring;
  i_ring_init(&ring, 0);
  i_ring_push(&ring, 3);
  return i_ring_pop(&ring) == 3 && i_ring_empty(&ring) ? 0 : 1;
}
