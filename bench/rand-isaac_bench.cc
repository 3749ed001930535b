// ISAAC-64 against the standard library's 64-bit Mersenne Twister, each
// producing 256 words per iteration.
#include <portkit/rand-isaac.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Fills an array of ISAAC_WORDS words per iteration with each generator and reports words per
// second. Seeding comes before the timed loop, since isaac_refill works on the state that
// isaac_seed has set up.
void isaac_words(benchmark::State &state) {
  static isaac_state s;
  isaac_seed(&s);
  uint64_t r[ISAAC_WORDS];
  for (auto _ : state) {
    isaac_refill(&s, r);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * ISAAC_WORDS);
}
BENCHMARK(isaac_words)->Name("words256: 256 64-bit words per call/portkit");

void mt_words(benchmark::State &state) {
  std::mt19937_64 gen(0);
  uint64_t r[ISAAC_WORDS];
  for (auto _ : state) {
    // One call per word, where isaac_refill fills the array in a single call.
    for (auto &w : r) w = gen();
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * ISAAC_WORDS);
}
BENCHMARK(mt_words)->Name("words256: 256 64-bit words per call/std::mt19937_64");

} // namespace
