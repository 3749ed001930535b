// Seeds ISAAC-64 with arbitrary material and checks that two copies of the
// state stay in step: a cheap proof that the fuzzing wiring runs the library.
#include <portkit/rand-isaac.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  isaac_state s{};
  memcpy(s.m, data, size < sizeof s.m ? size : sizeof s.m);
  isaac_seed(&s);
  isaac_state copy = s;
  uint64_t r1[ISAAC_WORDS], r2[ISAAC_WORDS];
  isaac_refill(&s, r1);
  isaac_refill(&copy, r2);
  if (memcmp(r1, r2, sizeof r1) != 0) abort();
  return 0;
}
