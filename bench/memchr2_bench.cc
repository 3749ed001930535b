// memchr2 over blocks of 64 B, 4 KiB, 64 KiB and 16 MiB that hold neither
// byte, each size its own row: against glibc memchr looking for one byte
// ("memchr" rows), against two memchr calls, one per byte, as a caller
// without memchr2 finds the first of two ("two-memchr" rows), and against a
// plain two-byte loop ("naive" rows).
#include <portkit/memchr2.h>

#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

namespace {

// Times three searches over one shared buffer of lower-case letters, in which none of them finds a
// match, so each has to go through the whole block. ours, naive and libc only wrap their search in
// a lambda; run fetches the block, loops and reports bytes per second. The PAIRS macro registers
// ours twice per size, once beside each peer, so that every pair has its own portkit row.
const unsigned char *block(size_t n) {
  static std::vector<unsigned char> buf;
  // The buffer only grows. A smaller request gets the front of a larger block, and growing may
  // move the data, so a pointer from an earlier call must not be kept.
  if (buf.size() < n) {
    buf.assign(n, 0);
    for (size_t i = 0; i < n; ++i) buf[i] = static_cast<unsigned char>('a' + i % 26);
  }
  return buf.data();
}

// Kept out of line so that the loop is a real call, as the library searches are.
__attribute__((noinline)) const void *naive2(const unsigned char *p, int c1, int c2, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] == c1 || p[i] == c2) return p + i;
  return nullptr;
}

template <class Find> void run(benchmark::State &state, size_t n, Find find) {
  const unsigned char *p = block(n);
  for (auto _ : state) {
    // Makes the pointer opaque in each round, so the search is not worked out once and reused.
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(find(p, n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void ours(benchmark::State &s, size_t n) {
  run(s, n, [](const unsigned char *p, size_t len) { return memchr2(p, '\n', '\r', len); });
}
void naive(benchmark::State &s, size_t n) {
  run(s, n, [](const unsigned char *p, size_t len) { return naive2(p, '\n', '\r', len); });
}
void libc(benchmark::State &s, size_t n) {
  run(s, n, [](const unsigned char *p, size_t len) { return memchr(p, '\n', len); });
}
// The first of the two bytes by two scans: the second only up to where the
// first was found.
void libc_twice(benchmark::State &s, size_t n) {
  run(s, n, [](const unsigned char *p, size_t len) -> const void * {
    const void *first = memchr(p, '\n', len);
    const size_t before =
        first != nullptr ? size_t(static_cast<const unsigned char *>(first) - p) : len;
    const void *second = memchr(p, '\r', before);
    return second != nullptr ? second : first;
  });
}

// Each case pairs "case/portkit" with "case/PEER", PEER the peer's name.
#define PAIRS(label, n)                                                                            \
  BENCHMARK_CAPTURE(ours, memchr_##label, n)                                                       \
      ->Name("memchr-" #label ": a " #label " block holding neither byte/portkit");                \
  BENCHMARK_CAPTURE(libc, label, n)                                                                \
      ->Name("memchr-" #label ": a " #label " block holding neither byte/memchr");                 \
  BENCHMARK_CAPTURE(ours, twice_##label, n)                                                        \
      ->Name("two-memchr-" #label ": a " #label " block holding neither byte/portkit");            \
  BENCHMARK_CAPTURE(libc_twice, label, n)                                                          \
      ->Name("two-memchr-" #label ": a " #label " block holding neither byte/two memchr calls");   \
  BENCHMARK_CAPTURE(ours, naive_##label, n)                                                        \
      ->Name("naive-" #label ": a " #label " block holding neither byte/portkit");                 \
  BENCHMARK_CAPTURE(naive, label, n)                                                               \
      ->Name("naive-" #label ": a " #label " block holding neither byte/two-byte loop")

PAIRS(64B, size_t{64});
PAIRS(4KiB, size_t{4} << 10);
PAIRS(64KiB, size_t{64} << 10);
PAIRS(16MiB, size_t{16} << 20);

} // namespace
