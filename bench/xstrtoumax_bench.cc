// xstrtoumax against the C library's strtoumax over a million decimal
// strings: "decimal" without a suffix (xstrtoumax given the suffix list
// a command-line program would use), "suffix-k" with a trailing 'k' that
// only xstrtoumax scales (the peer stops before it), and "suffixes" with
// the suffixes people type ("12k", "3MiB", "7G", "5MB"), against strtoumax
// followed by the switch a program would write for them.
#include <portkit/xstrtoumax.h>

#include <benchmark/benchmark.h>

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>

#include <iterator>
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

constexpr const char *kUnitSuffixes = "bcEGkKMPTwYZ0";

// Numbers of 1 to 6 digits, each with one of the suffixes below.
const corpus &suffixed() {
  static corpus c;
  if (c.starts.empty()) {
    static const char *const kTails[] = {"k", "K", "M", "G", "MiB", "GiB", "kB", "MB", "T"};
    std::mt19937_64 gen(1225);
    char buf[32];
    for (size_t i = 0; i < kCount; ++i) {
      const int digits = 1 + int(gen() % 6);
      uintmax_t v = 1 + gen() % 9;
      for (int d = 1; d < digits; ++d) v = v * 10 + gen() % 10;
      const int n =
          snprintf(buf, sizeof buf, "%" PRIuMAX "%s", v, kTails[gen() % std::size(kTails)]);
      c.starts.push_back(c.text.size());
      c.text.append(buf, size_t(n) + 1);
    }
  }
  return c;
}

// What a program would write: the number, then a letter with an optional
// "iB" (powers of 1024) or "B" (powers of 1000), saturating on overflow.
bool peer_suffixed(const char *s, uintmax_t *out) {
  char *end;
  errno = 0;
  uintmax_t v = strtoumax(s, &end, 10);
  if (end == s || errno != 0) return false;
  int power;
  switch (*end) {
  case '\0': *out = v; return true;
  case 'k':
  case 'K': power = 1; break;
  case 'M': power = 2; break;
  case 'G': power = 3; break;
  case 'T': power = 4; break;
  default: return false;
  }
  uintmax_t base = 1024;
  const char *rest = end + 1;
  if (rest[0] == 'i' && rest[1] == 'B') {
    rest += 2;
  } else if (rest[0] == 'B') {
    base = 1000;
    ++rest;
  }
  if (*rest != '\0') return false;
  while (power-- > 0)
    if (__builtin_mul_overflow(v, base, &v)) v = UINTMAX_MAX;
  *out = v;
  return true;
}

void suffixes_portkit(benchmark::State &state) {
  const corpus &c = suffixed();
  for (auto _ : state) {
    uintmax_t sum = 0;
    for (size_t start : c.starts) {
      uintmax_t v;
      if (xstrtoumax(c.text.data() + start, nullptr, 10, &v, kUnitSuffixes) == XSTRTOL_OK) sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void suffixes_peer(benchmark::State &state) {
  const corpus &c = suffixed();
  for (auto _ : state) {
    uintmax_t sum = 0;
    for (size_t start : c.starts) {
      uintmax_t v;
      if (peer_suffixed(c.text.data() + start, &v)) sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// Both sides agree on every string of the corpus before anything is timed.
[[maybe_unused]] const bool kAgreed = [] {
  const corpus &c = suffixed();
  for (size_t start : c.starts) {
    uintmax_t ours = 0, theirs = 0;
    const bool ok =
        xstrtoumax(c.text.data() + start, nullptr, 10, &ours, kUnitSuffixes) == XSTRTOL_OK;
    if (ok != peer_suffixed(c.text.data() + start, &theirs) || (ok && ours != theirs)) {
      fprintf(stderr, "xstrtoumax_bench: the sides differ on \"%s\"\n", c.text.data() + start);
      abort();
    }
  }
  return true;
}();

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
BENCHMARK(suffixes_portkit)
    ->Name("suffixes: 1M strings like 12k, 3MiB, 7G, 5MB/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(suffixes_peer)
    ->Name("suffixes: 1M strings like 12k, 3MiB, 7G, 5MB/strtoumax + switch")
    ->Unit(benchmark::kMillisecond);

} // namespace
