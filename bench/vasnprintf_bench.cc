// vasnprintf into a 256-byte caller buffer beside glibc's vsnprintf,
// stb_sprintf's stbsp_vsnprintf and {fmt}'s fmt::sprintf, and rpl_vfprintf
// beside glibc's vfprintf on a fully buffered stream on /dev/null, on the
// same formats and arguments. stb_sprintf and {fmt} are optional: their
// cases are registered only when the build found them. Before timing, each
// peer's text is compared with ours; a peer that writes something else is
// reported as an error instead of a time.
#include <portkit/vasnprintf.h>
#include <portkit/vfprintf.h>

#include <benchmark/benchmark.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <wchar.h>

#include "../tests/support/printf-call.h"

#ifdef PORTKIT_BENCH_HAVE_STB
#define STB_SPRINTF_IMPLEMENTATION
#define STB_SPRINTF_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_sprintf.h>
#pragma GCC diagnostic pop
#endif
#ifdef PORTKIT_BENCH_HAVE_FMT
#include <fmt/printf.h>
#endif

namespace {

char g_out[256];

// Text of one call of ours, for the peers' check.
template <class... Args> std::string ours_text(const char *fmt, Args... args) {
  size_t len = sizeof g_out;
  char *out = printf_call::asnprintf(g_out, &len, fmt, args...);
  std::string s = out != nullptr ? std::string(out, len) : "<failed>";
  if (out != nullptr && out != g_out) free(out);
  return s;
}

template <class... Args> size_t ours(const char *fmt, Args... args) {
  size_t len = sizeof g_out;
  char *out = printf_call::asnprintf(g_out, &len, fmt, args...);
  if (out != g_out) free(out);
  return len;
}

int glibc(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(g_out, sizeof g_out, fmt, ap);
  va_end(ap);
  return n;
}

int glibc_stream(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vfprintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

#ifdef PORTKIT_BENCH_HAVE_STB
int stb(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = stbsp_vsnprintf(g_out, sizeof g_out, fmt, ap);
  va_end(ap);
  return n;
}
#endif

FILE *null_stream() {
  static char buffer[1 << 16];
  FILE *fp = fopen("/dev/null", "w");
  if (fp != nullptr) setvbuf(fp, buffer, _IOFBF, sizeof buffer);
  return fp;
}

#define LITERAL_TEXT                                                                               \
  "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "     \
  "ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation %d\n"

// The corpus: a case name, whether stb_sprintf takes part, then the format
// and its arguments. stb_sprintf has no positional arguments and reads no
// long double, so those two rows have no stb_sprintf case.
#define CORPUS(X)                                                                                  \
  X(ints, 1, "%d %u %x %ld\n", 123456, 4000000000u, 0xbeefu, -9876543210l)                         \
  X(strings, 1, "%s=%s; %-10s|\n", "name", "formatted output", "left")                             \
  X(mixed, 1, "[%5d] %s: %.3f (%c)\n", 42, "ratio", 0.618034, 'x')                                 \
  X(positional, 0, "%2$s %1$d %3$s\n", 42, "answer", "found")                                      \
  X(doubles, 1, "%g %e\n", 2.5e-3, 1234.5678)                                                      \
  X(long_double, 0, "%.3Lf %Lg\n", 12.75L, 1e-3L)                                                  \
  X(literal, 1, LITERAL_TEXT, 7)

// Each peer's text must be ours before its time means anything.
template <class F> bool same_text(benchmark::State &state, const std::string &want, F call) {
  const std::string got = call();
  if (got == want) return true;
  state.SkipWithError(("writes \"" + got + "\", not \"" + want + "\"").c_str());
  return false;
}

#define BENCH_OURS(name, stb_ok, ...)                                                              \
  void name##_ours(benchmark::State &state) {                                                      \
    for (auto _ : state) benchmark::DoNotOptimize(ours(__VA_ARGS__));                              \
  }                                                                                                \
  BENCHMARK(name##_ours)->Name(#name "/portkit");                                                  \
  void name##_glibc(benchmark::State &state) {                                                     \
    if (!same_text(state, ours_text(__VA_ARGS__), [] {                                             \
          glibc(__VA_ARGS__);                                                                      \
          return std::string(g_out);                                                               \
        }))                                                                                        \
      return;                                                                                      \
    for (auto _ : state) benchmark::DoNotOptimize(glibc(__VA_ARGS__));                             \
  }                                                                                                \
  BENCHMARK(name##_glibc)->Name(#name "/glibc vsnprintf");                                         \
  void stream_##name##_ours(benchmark::State &state) {                                             \
    FILE *fp = null_stream();                                                                      \
    for (auto _ : state) benchmark::DoNotOptimize(printf_call::fprint(fp, __VA_ARGS__));           \
    fclose(fp);                                                                                    \
  }                                                                                                \
  BENCHMARK(stream_##name##_ours)->Name("stream " #name "/portkit");                               \
  void stream_##name##_glibc(benchmark::State &state) {                                            \
    FILE *fp = null_stream();                                                                      \
    for (auto _ : state) benchmark::DoNotOptimize(glibc_stream(fp, __VA_ARGS__));                  \
    fclose(fp);                                                                                    \
  }                                                                                                \
  BENCHMARK(stream_##name##_glibc)->Name("stream " #name "/glibc vfprintf");
CORPUS(BENCH_OURS)

// Single directives and wide text, the same way (wide text in the C
// locale, where glibc and the engine both take ASCII only).
#define TEXT_CORPUS(X)                                                                             \
  X(int_d, 1, "%d", 123456)                                                                        \
  X(int_d_short, 1, "%d", -7)                                                                      \
  X(string_s, 1, "%s", "formatted output")                                                         \
  X(ints8, 1, "%d %d %u %u %x %x %ld %lu\n", 1, -22, 333u, 4444u, 0x55u, 0x666u, -77777l,          \
    8888888ul)                                                                                     \
  X(positional2, 0, "%2$s %1$d", 42, "answer")                                                     \
  X(positional_ints, 0, "%3$d %1$d %2$d\n", 1, 22, 333)                                            \
  X(wide_ls, 0, "%ls", L"wide text")                                                               \
  X(wide_lc, 0, "[%lc]", static_cast<wint_t>(L'w'))
TEXT_CORPUS(BENCH_OURS)

#ifdef PORTKIT_BENCH_HAVE_STB
#define BENCH_STB(name, stb_ok, ...)                                                               \
  void name##_stb(benchmark::State &state) {                                                       \
    if (!same_text(state, ours_text(__VA_ARGS__), [] {                                             \
          stb(__VA_ARGS__);                                                                        \
          return std::string(g_out);                                                               \
        }))                                                                                        \
      return;                                                                                      \
    for (auto _ : state) benchmark::DoNotOptimize(stb(__VA_ARGS__));                               \
  }                                                                                                \
  [[maybe_unused]] const bool name##_stb_registered =                                              \
      stb_ok && benchmark::RegisterBenchmark(#name "/stb_sprintf", name##_stb) != nullptr;
CORPUS(BENCH_STB)
TEXT_CORPUS(BENCH_STB)
#endif

#ifdef PORTKIT_BENCH_HAVE_FMT
#define BENCH_FMT(name, stb_ok, ...)                                                               \
  void name##_fmt(benchmark::State &state) {                                                       \
    if (!same_text(state, ours_text(__VA_ARGS__), [] { return fmt::sprintf(__VA_ARGS__); }))       \
      return;                                                                                      \
    for (auto _ : state) benchmark::DoNotOptimize(fmt::sprintf(__VA_ARGS__));                      \
  }                                                                                                \
  BENCHMARK(name##_fmt)->Name(#name "/fmt::sprintf");
CORPUS(BENCH_FMT)
#endif

} // namespace
