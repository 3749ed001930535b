/* i-ring: a short example, compiled and run by make test. */
#include <portkit/i-ring.h>

int main(void) {
  i_ring ring;
  i_ring_init(&ring, -1);
  for (int fd = 3; fd < 8; fd++) {
    /* The fifth push hands back the oldest value. */
    int old = i_ring_push(&ring, fd);
    if (fd == 7 && old != 3) return 1;
  }
  return i_ring_pop(&ring) != 7;
}
