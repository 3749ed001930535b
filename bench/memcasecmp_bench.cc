// memcasecmp against strncasecmp over equal-length ASCII text that agrees
// up to case, so both read every byte.
#include <portkit/memcasecmp.h>

#include <benchmark/benchmark.h>
#include <strings.h>

#include <random>
#include <string>

namespace {

// Builds two strings of N letters once per size and times one comparison of the whole pair per
// iteration. Each benchmark function keeps its own static Text<N>; the fixed seed gives both sides
// of a pair the same bytes, so their times can be compared.
template <size_t N> struct Text {
  std::string a, b;
  Text() {
    std::mt19937 gen(3);
    for (size_t i = 0; i < N; ++i) {
      const char c = char('a' + gen() % 26);
      a += c;
      // About half the letters are raised to upper case: 'c' - 'a' + 'A' is 'C'. The rest stay
      // identical.
      b += gen() % 2 ? char(c - 'a' + 'A') : c;
    }
  }
};

template <size_t N> void portkit(benchmark::State &state) {
  static const Text<N> t;
  for (auto _ : state) benchmark::DoNotOptimize(memcasecmp(t.a.data(), t.b.data(), N));
  state.SetBytesProcessed(state.iterations() * int64_t(N));
}

template <size_t N> void peer(benchmark::State &state) {
  static const Text<N> t;
  for (auto _ : state) benchmark::DoNotOptimize(strncasecmp(t.a.data(), t.b.data(), N));
  state.SetBytesProcessed(state.iterations() * int64_t(N));
}

BENCHMARK(portkit<16>)->Name("bytes16: 16 ASCII bytes, equal up to case/portkit");
BENCHMARK(peer<16>)->Name("bytes16: 16 ASCII bytes, equal up to case/strncasecmp");
BENCHMARK(portkit<4096>)->Name("bytes4096: 4096 ASCII bytes, equal up to case/portkit");
BENCHMARK(peer<4096>)->Name("bytes4096: 4096 ASCII bytes, equal up to case/strncasecmp");

} // namespace
