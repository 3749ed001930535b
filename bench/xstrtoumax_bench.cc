// xstrtoumax against the C library's strtoumax over a million decimal
// strings: "decimal" without a suffix (xstrtoumax given the suffix list
// a command-line program would use), "suffix-k" with a trailing 'k' that
// only xstrtoumax scales (the peer stops before it).
#include <portkit/xstrtoumax.h>

#include <benchmark/benchmark.h>

#include <inttypes.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Parses the same prepared strings with both functions and reports strings per second. numbers()
// builds each of the two sets on first use, before the timed loop, and keeps it for later runs, so
// both sides read identical text. The sums serve only to keep the parsing from being optimised
// away; with a suffix they differ between the sides, because only one of them scales.
constexpr size_t kCount = 1000000;
constexpr const char *kSuffixes = "bckMw0";

// KCOUNT NUL-terminated numbers of 1 to 19 digits, back to back.
struct corpus {
  // Offsets are stored, not pointers, because text may move as it grows.
  std::string text;
  std::vector<size_t> starts;
};

const corpus &numbers(bool with_k) {
  static corpus sets[2];
  corpus &c = sets[with_k];
  // An empty list means this set has not been built yet.
  if (c.starts.empty()) {
    // Both sets start from the same seed, so they draw the same numbers before the division.
    std::mt19937_64 gen(1224);
    char buf[32];
    for (size_t i = 0; i < kCount; ++i) {
      const int digits = 1 + int(gen() % 19);
      uintmax_t v = gen() % 10;
      // Nineteen nines are still below 2^64, so v cannot overflow. Leading digits may be 0, in
      // which case the printed number is shorter.
      for (int d = 1; d < digits; ++d) v = v * 10 + gen() % 10;
      // Dividing by 1024 first keeps the scaled value in range: 5000 is written as "4k", which
      // scales to 4096.
      const int n =
          snprintf(buf, sizeof buf, "%" PRIuMAX "%s", v / (with_k ? 1024 : 1), with_k ? "k" : "");
      c.starts.push_back(c.text.size());
      // The extra byte takes along the NUL that ends each number.
      c.text.append(buf, size_t(n) + 1);
    }
  }
  return c;
}

void run_portkit(benchmark::State &state, bool with_k) {
  const corpus &c = numbers(with_k);
  for (auto _ : state) {
    uintmax_t sum = 0;
    for (size_t start : c.starts) {
      char *end;
      uintmax_t v;
      if (xstrtoumax(c.text.data() + start, &end, 10, &v, kSuffixes) == XSTRTOL_OK) sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void run_peer(benchmark::State &state, bool with_k) {
  const corpus &c = numbers(with_k);
  for (auto _ : state) {
    uintmax_t sum = 0;
    for (size_t start : c.starts) {
      char *end;
      sum += strtoumax(c.text.data() + start, &end, 10);
      benchmark::DoNotOptimize(end);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void decimal_portkit(benchmark::State &state) { run_portkit(state, false); }
void decimal_peer(benchmark::State &state) { run_peer(state, false); }
void suffix_k_portkit(benchmark::State &state) { run_portkit(state, true); }
void suffix_k_peer(benchmark::State &state) { run_peer(state, true); }

BENCHMARK(decimal_portkit)
    ->Name("decimal: 1M decimal strings of 1 to 19 digits/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decimal_peer)
    ->Name("decimal: 1M decimal strings of 1 to 19 digits/strtoumax")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(suffix_k_portkit)
    ->Name("suffix-k: 1M such strings with a trailing k/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(suffix_k_peer)
    ->Name("suffix-k: 1M such strings with a trailing k/strtoumax")
    ->Unit(benchmark::kMillisecond);

} // namespace
