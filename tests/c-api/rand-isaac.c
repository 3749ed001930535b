/*
 * Seeds a zeroed state and checks the first word of its output.
 */
#include <portkit/rand-isaac.h>
#include <string.h>

int main(void) {
  static isaac_state s;
  uint64_t r[ISAAC_WORDS];
  memset(&s, 0, sizeof s);
  isaac_seed(&s);
  isaac_refill(&s, r);
  return r[0] == UINT64_C(0x48CBFF086DDF285A) ? 0 : 1;
}
