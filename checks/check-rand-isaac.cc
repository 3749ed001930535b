// check-rand-isaac: ISAAC-64 output for the all-zero seed against the
// reference stream; with an argument, a timing loop of that many refills
// (a negative count loops as long without refilling).
#include <stdlib.h>
#include <string.h>

#include <portkit/rand-isaac.h>

#include "check.h"

namespace {

// Blocks 2 and 3 of the reference output after seeding with 256 zero words.
#include "rand-isaac-expected.inc"

isaac_state state;

} // namespace

int main(int argc, char **argv) {
  uint64_t r[ISAAC_WORDS];

  isaac_seed(&state);
  isaac_refill(&state, r); // the first block is not in the table

  bool same = true;
  for (int block = 0; block < 2; ++block) {
    isaac_refill(&state, r);
    same &= memcmp(r, expected[block], sizeof r) == 0;
  }
  REQUIRE(same);

  if (argc > 1) {
    for (int n = static_cast<int>(strtol(argv[1], nullptr, 10)); n != 0;) {
      if (n > 0) {
        isaac_refill(&state, r);
        --n;
      } else {
        ++n;
      }
    }
  }
  return 0;
}
