// vasnprintf against glibc's vasprintf, and rpl_vfprintf against glibc's
// vfprintf writing to a fully buffered stream on /dev/null, on the same
// formats and arguments.
#include <portkit/vasnprintf.h>
#include <portkit/vfprintf.h>

#include <benchmark/benchmark.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

char *ours_alloc(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  size_t len = 0;
  char *out = vasnprintf(nullptr, &len, fmt, ap);
  va_end(ap);
  return out;
}

char *peer_alloc(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char *out = nullptr;
  if (vasprintf(&out, fmt, ap) < 0) out = nullptr;
  va_end(ap);
  return out;
}

int ours_stream(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = rpl_vfprintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

int peer_stream(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vfprintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

const char kLiteral[] =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
    "ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation %d\n";

// One call per corpus entry: WHO is ours_alloc/peer_alloc (results freed)
// or a stream printer.
#define CORPUS(CALL)                                                                          \
  CALL("%d %d %d\n", 12345, -678, 9);                                                          \
  CALL("%5u|%-8x|%08lx|%lld\n", 42u, 0xbeefu, 0x1234567ul, -9000000000ll);                     \
  CALL("%s: %s (%s)\n", "portkit", "formatted output", "engine");                              \
  CALL("%-12s|%.3s|%10s\n", "left", "truncated", "right");                                     \
  CALL("%s=%d, ratio %.3f, mean %g\n", "items", 1234, 0.618034, 2.5e-3);                       \
  CALL("[%8.2f] [%e] [%Lf] %c\n", 3.14159, 1e10, 12.75L, 'x');                                 \
  CALL(kLiteral, 7)

#define POSITIONAL(CALL)                                                                      \
  CALL("%2$s %1$d\n", 42, "answer");                                                           \
  CALL("%3$s, %1$s and %2$s: %4$d\n", "one", "two", "three", 3);                              \
  CALL("%2$*1$d|%3$-*1$s|\n", 8, 77, "pad")

#define ALLOC_OURS(...) free(ours_alloc(__VA_ARGS__))
#define ALLOC_PEER(...) free(peer_alloc(__VA_ARGS__))
#define STREAM_OURS(...) benchmark::DoNotOptimize(ours_stream(fp, __VA_ARGS__))
#define STREAM_PEER(...) benchmark::DoNotOptimize(peer_stream(fp, __VA_ARGS__))

FILE *null_stream() {
  static char buffer[1 << 16];
  FILE *fp = fopen("/dev/null", "w");
  if (fp != nullptr) setvbuf(fp, buffer, _IOFBF, sizeof buffer);
  return fp;
}

void mixed_alloc_ours(benchmark::State &state) {
  for (auto _ : state) { CORPUS(ALLOC_OURS); }
}
void mixed_alloc_peer(benchmark::State &state) {
  for (auto _ : state) { CORPUS(ALLOC_PEER); }
}
void positional_alloc_ours(benchmark::State &state) {
  for (auto _ : state) { POSITIONAL(ALLOC_OURS); }
}
void positional_alloc_peer(benchmark::State &state) {
  for (auto _ : state) { POSITIONAL(ALLOC_PEER); }
}

void mixed_stream_ours(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) { CORPUS(STREAM_OURS); }
  fclose(fp);
}
void mixed_stream_peer(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) { CORPUS(STREAM_PEER); }
  fclose(fp);
}
void positional_stream_ours(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) { POSITIONAL(STREAM_OURS); }
  fclose(fp);
}
void positional_stream_peer(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) { POSITIONAL(STREAM_PEER); }
  fclose(fp);
}

// Single kinds of the corpus, to show where time goes.
void ints_stream_ours(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) STREAM_OURS("%d %d %d\n", 12345, -678, 9);
  fclose(fp);
}
void ints_stream_peer(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) STREAM_PEER("%d %d %d\n", 12345, -678, 9);
  fclose(fp);
}
void literal_stream_ours(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) STREAM_OURS(kLiteral, 7);
  fclose(fp);
}
void literal_stream_peer(benchmark::State &state) {
  FILE *fp = null_stream();
  for (auto _ : state) STREAM_PEER(kLiteral, 7);
  fclose(fp);
}

BENCHMARK(mixed_alloc_ours)->Name("vasnprintf-mixed/portkit");
BENCHMARK(mixed_alloc_peer)->Name("vasnprintf-mixed/peer");
BENCHMARK(positional_alloc_ours)->Name("vasnprintf-positional/portkit");
BENCHMARK(positional_alloc_peer)->Name("vasnprintf-positional/peer");
BENCHMARK(mixed_stream_ours)->Name("vfprintf-mixed/portkit");
BENCHMARK(mixed_stream_peer)->Name("vfprintf-mixed/peer");
BENCHMARK(positional_stream_ours)->Name("vfprintf-positional/portkit");
BENCHMARK(positional_stream_peer)->Name("vfprintf-positional/peer");
BENCHMARK(ints_stream_ours)->Name("vfprintf-ints/portkit");
BENCHMARK(ints_stream_peer)->Name("vfprintf-ints/peer");
BENCHMARK(literal_stream_ours)->Name("vfprintf-literal/portkit");
BENCHMARK(literal_stream_peer)->Name("vfprintf-literal/peer");

} // namespace
