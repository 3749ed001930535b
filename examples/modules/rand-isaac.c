/* rand-isaac: a short example, compiled and run by make test. */
#include <portkit/rand-isaac.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  static isaac_state s; /* the seed goes into s.m; all zero here */
  uint64_t r[ISAAC_WORDS];
  memcpy(s.m, "my seed", 7);
  isaac_seed(&s);
  isaac_refill(&s, r);
  printf("%016llx\n", (unsigned long long)r[0]);
  return 0;
}
