// memchr2 over blocks of 1 KiB, 64 KiB and 16 MiB that hold neither byte,
// against a plain two-byte loop ("naive" pairs) and against glibc memchr
// looking for one byte ("memchr" pairs).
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

// Each case pairs "case/portkit" with "case/PEER", PEER the peer's name.
#define PAIRS(label, n)                                                                            \
  BENCHMARK_CAPTURE(ours, naive_##label, n)                                                        \
      ->Name("naive-" #label ": a " #label " block holding neither byte/portkit");                 \
  BENCHMARK_CAPTURE(naive, label, n)                                                               \
      ->Name("naive-" #label ": a " #label " block holding neither byte/two-byte loop");           \
  BENCHMARK_CAPTURE(ours, memchr_##label, n)                                                       \
      ->Name("memchr-" #label ": a " #label " block holding neither byte/portkit");                \
  BENCHMARK_CAPTURE(libc, label, n)                                                                \
      ->Name("memchr-" #label ": a " #label " block holding neither byte/memchr")

// The shifts give 1024, 65536 and 16777216 bytes.
PAIRS(1KiB, size_t{1} << 10);
PAIRS(64KiB, size_t{64} << 10);
PAIRS(16MiB, size_t{16} << 20);

} // namespace
