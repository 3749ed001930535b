// check-i-ring: the integer ring keeps the four most recent values, hands
// back what a push overwrites, and pops newest first.
#include <portkit/i-ring.h>

#include "check.h"

int main() {
  i_ring ring;
  i_ring_init(&ring, -1);

  REQUIRE(i_ring_push(&ring, 1) == -1);
  REQUIRE(i_ring_push(&ring, 2) == -1);
  REQUIRE(i_ring_push(&ring, 3) == -1);
  REQUIRE(i_ring_push(&ring, 4) == -1);

  REQUIRE(i_ring_push(&ring, 5) == 1);
  REQUIRE(i_ring_push(&ring, 6) == 2);
  REQUIRE(i_ring_push(&ring, 7) == 3);

  REQUIRE(i_ring_pop(&ring) == 7);
  REQUIRE(i_ring_pop(&ring) == 6);
  REQUIRE(i_ring_pop(&ring) == 5);
  REQUIRE(i_ring_pop(&ring) == 4);

  REQUIRE(i_ring_empty(&ring));

  REQUIRE(i_ring_push(&ring, 8) == -1);
  REQUIRE(i_ring_pop(&ring) == 8);
  REQUIRE(i_ring_empty(&ring));

  return 0;
}
