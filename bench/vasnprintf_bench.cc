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

#include <fenv.h>
#include <limits.h>
#include <locale.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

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

// Destination shared by ours, glibc and stb, so that they write to the same memory. Each call
// overwrites the text of the one before, which is why a check copies one side's text into a
// std::string before the other side runs.
char g_out[256];

// Text of one call of ours, for the peers' check.
template <class... Args> std::string ours_text(const char *fmt, Args... args) {
  // len goes in as the capacity of the buffer and comes back as the length of the text.
  size_t len = sizeof g_out;
  char *out = printf_call::asnprintf(g_out, &len, fmt, args...);
  std::string s = out != nullptr ? std::string(out, len) : "<failed>";
  // The result is g_out itself when the text was written there. Any other non-null result is an
  // allocated block, which can be freed only after s has copied it.
  if (out != nullptr && out != g_out) free(out);
  return s;
}

// The timed counterpart of ours_text: it builds no std::string, so the loop measures little beyond
// the formatting call. A null result also reaches free, which ignores it.
template <class... Args> size_t ours(const char *fmt, Args... args) {
  size_t len = sizeof g_out;
  char *out = printf_call::asnprintf(g_out, &len, fmt, args...);
  if (out != g_out) free(out);
  return len;
}

// vsnprintf takes a va_list, so this wrapper collects the arguments for it. The result is the
// length of the whole text, even where the buffer could hold only the first 255 bytes and the NUL.
int glibc(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(g_out, sizeof g_out, fmt, ap);
  va_end(ap);
  return n;
}

// The stream counterpart of glibc: the text goes into the buffer of fp, and the caller opens and
// closes the stream around its loop.
int glibc_stream(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vfprintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

#ifdef PORTKIT_BENCH_HAVE_STB
// Takes the same arguments as glibc and writes to the same g_out, so one corpus row serves both
// without change.
int stb(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = stbsp_vsnprintf(g_out, sizeof g_out, fmt, ap);
  va_end(ap);
  return n;
}
#endif

// The buffer is static because it has to outlive the stream, and setvbuf has to come before any
// output. There is only one buffer, so a caller must close its stream before another is opened.
// With 64 KiB, the 25-byte text of the mixed row reaches the device about once in 2600 calls.
FILE *null_stream() {
  static char buffer[1 << 16];
  FILE *fp = fopen("/dev/null", "w");
  if (fp != nullptr) setvbuf(fp, buffer, _IOFBF, sizeof buffer);
  return fp;
}

// A long stretch of plain text before a single directive, so this row weighs the copying of
// literal text rather than conversion. With the argument 7 it comes to 177 bytes, which fits
// g_out.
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
  // The peer runs once here, outside the timed loop. On a mismatch the error shows both texts and
  // the false result tells the caller to return before its loop.
  const std::string got = call();
  if (got == want) return true;
  state.SkipWithError(("writes \"" + got + "\", not \"" + want + "\"").c_str());
  return false;
}

// Turns one corpus row into four benchmarks: row int_d gives "int_d/portkit", "int_d/glibc
// vsnprintf", "stream int_d/portkit" and "stream int_d/glibc vfprintf". The variadic part carries
// the format with its arguments. stb_ok is not used here, but must be accepted because every row
// passes it. Only the buffer case of glibc is checked against our text; the stream cases go
// straight to timing.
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
// The row name becomes part of the function names, so it must be unique across CORPUS and
// TEXT_CORPUS, which are both expanded in this namespace.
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

// Floating-point conversions, each over a corpus of 16 values (one call a
// value): "typical" values of everyday magnitudes, and "random" finite bit
// patterns (any exponent, subnormals among them); in the C locale rounding
// to nearest, in de_DE.UTF-8 (',' radix, '.' separator) and under FE_UPWARD.
// Into a buffer large enough for any of them, so that neither side
// allocates.
char g_wide_out[6000];

// Copies the bits instead of reading them through a cast pointer, which the aliasing rules forbid.
// The pattern 0x3FF0000000000000, for example, becomes 1.0.
double double_bits(uint64_t b) {
  double d;
  memcpy(&d, &b, sizeof d);
  return d;
}

// Advances the state in place and returns it. The state must start non-zero, because zero would
// map to itself for ever.
uint64_t xorshift(uint64_t &s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

// Length of every value array below. The loops run to this bound without looking at the arrays,
// and one benchmark iteration is a pass over all 16 values, so a reported time covers 16 calls.
constexpr size_t kCorpus = 16;

// Both precisions are filled together by make_corpus; float_bench then picks the array that suits
// its type.
struct float_corpus {
  double d[kCorpus];
  long double ld[kCorpus];
};

// Gives the same values on every call, since the table and the seed are fixed. This matters
// because float_bench builds a new corpus for each run, and the two sides must format the same
// numbers.
float_corpus make_corpus(bool random) {
  float_corpus c;
  static const double typical[kCorpus] = {
      0.618034, 1234.5678, 2.5e-3, 3.14159265358979, -42.125, 1e6,       7.25e-9,   299792458.0,
      0.1,      -65536.5,  1.5e15, 6.02214076e23,    99.995,  1.0 / 3.0, -2.5e-300, 12345678.9};
  uint64_t s = 0x9E3779B97F4A7C15u;
  for (size_t i = 0; i < kCorpus; ++i) {
    if (!random) {
      c.d[i] = typical[i];
      // The factor gives the product digits below the precision of a double where long double is
      // wider, so the value is not merely a widened double.
      c.ld[i] = static_cast<long double>(typical[i]) * 1.0000001L;
      continue;
    }
    // Subtracting a value from itself gives 0 for finite numbers but NaN for infinities and NaNs,
    // so those are drawn again. Zeros and subnormals pass. The long double below is drawn the same
    // way, from a new pattern scaled by a little under 0.25.
    do c.d[i] = double_bits(xorshift(s));
    while (!(c.d[i] - c.d[i] == 0)); // finite
    // A finite long double of the same spread of exponents.
    do c.ld[i] = static_cast<long double>(double_bits(xorshift(s))) * 0x1.fffffffffp-3L;
    while (!(c.ld[i] - c.ld[i] == 0));
  }
  return c;
}

// c is the C locale with rounding to nearest, de changes only the locale, and upward changes only
// the rounding mode.
enum class float_env { c, de, upward };

// Sets up ENV for a benchmark's loop; false (with the state's error) when
// the locale is missing. The generated locales are beside the bench
// directory, in the build tree.
bool enter(benchmark::State &state, float_env env) {
  // The rounding mode outlives the benchmark function, so leave must undo it. When enter returns
  // false there is nothing to undo: only de can fail, and a failed setlocale leaves the locale as
  // it was.
  if (env == float_env::upward) fesetround(FE_UPWARD);
  if (env != float_env::de) return true;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink writes no NUL, so the length comes from its result. Two path components are then
  // dropped: /build/bench/prog becomes /build, and the locales are looked for in /build/locale.
  std::string dir(exe, n > 0 ? static_cast<size_t>(n) : 0);
  for (int up = 0; up < 2 && dir.rfind('/') != std::string::npos; ++up) dir.erase(dir.rfind('/'));
  // glibc consults LOCPATH when it loads a locale, so it has to be set before the setlocale call.
  setenv("LOCPATH", (dir + "/locale").c_str(), 1);
  if (setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) return true;
  state.SkipWithError("no de_DE.UTF-8 locale in the build tree");
  return false;
}

// Resets both settings whichever environment was entered, so that the next benchmark starts from
// the defaults. Each return after a successful enter has to pass through here.
void leave() {
  fesetround(FE_TONEAREST);
  setlocale(LC_ALL, "C");
}

// Like ours, but into the larger buffer: %f of a double near 1e308 takes more than 300 characters,
// which g_out could not hold.
template <class T> size_t ours_wide(const char *fmt, T x) {
  size_t len = sizeof g_wide_out;
  char *out = printf_call::asnprintf(g_wide_out, &len, fmt, x);
  if (out != g_wide_out) free(out);
  return len;
}

// T must be the type the directive in fmt reads, since the value goes through a variadic call as
// it is.
template <class T> int glibc_wide(const char *fmt, T x) {
  return snprintf(g_wide_out, sizeof g_wide_out, fmt, x);
}

// Used only for checks before timing. It copies the text out because glibc_wide then writes to the
// same buffer.
template <class T> std::string ours_wide_text(const char *fmt, T x) {
  size_t len = sizeof g_wide_out;
  char *out = printf_call::asnprintf(g_wide_out, &len, fmt, x);
  std::string s = out != nullptr ? std::string(out, len) : "<failed>";
  if (out != nullptr && out != g_wide_out) free(out);
  return s;
}

// FMT of each of the N VALUES a round, by portkit or by glibc (whose text
// must first be ours), in ENV.
template <class T>
void corpus_bench(benchmark::State &state, const char *fmt, const T *values, size_t n,
                  float_env env, bool portkit) {
  if (!enter(state, env)) return;
  // The check runs inside the entered environment, because the text depends on it: 0.618034 with
  // %.3f gives 0.618 in the C locale, 0,618 in de_DE and 0.619 when rounding upward. All the
  // values are compared before any is timed.
  if (!portkit)
    for (size_t i = 0; i < n; ++i) {
      const std::string want = ours_wide_text(fmt, values[i]);
      glibc_wide(fmt, values[i]);
      if (want != g_wide_out) {
        state.SkipWithError(
            ("writes \"" + std::string(g_wide_out) + "\", not \"" + want + "\"").c_str());
        leave();
        return;
      }
    }
  // Both sides run this same loop, with the same test of portkit in it, so the overhead around the
  // calls is alike.
  for (auto _ : state)
    for (size_t i = 0; i < n; ++i)
      benchmark::DoNotOptimize(portkit ? ours_wide(fmt, values[i])
                                       : static_cast<size_t>(glibc_wide(fmt, values[i])));
  leave();
}

template <class T>
void float_bench(benchmark::State &state, const char *fmt, bool random, float_env env,
                 bool portkit) {
  // The corpus is local, so values stays valid only until corpus_bench returns, which is after the
  // whole timed loop.
  const float_corpus c = make_corpus(random);
  const T *values;
  if constexpr (sizeof(T) == sizeof(double))
    values = reinterpret_cast<const T *>(c.d);
  else
    values = reinterpret_cast<const T *>(c.ld);
  corpus_bench(state, fmt, values, kCorpus, env, portkit);
}

template <class T>
void register_float(const char *label, const char *fmt, bool random, float_env env) {
  const std::string name = std::string(label) + ": " + std::to_string(kCorpus) + " values";
  // The closure runs later, when the benchmarks are run, and holds fmt as a bare pointer. The
  // format must therefore outlive registration, as a string literal does.
  benchmark::RegisterBenchmark((name + "/portkit").c_str(), [=](benchmark::State &st) {
    float_bench<T>(st, fmt, random, env, true);
  });
  benchmark::RegisterBenchmark((name + "/glibc vsnprintf").c_str(), [=](benchmark::State &st) {
    float_bench<T>(st, fmt, random, env, false);
  });
}

// The 20-directive format: 19 integers, strings and characters, and one
// directive of another kind last, whose value changes from call to call.
#define TWENTY_HEAD "%d %s %u %x %c %d %s %u %x %ld|%d %s %u %x %c %d %s %u %x "
// Nineteen arguments that must match TWENTY_HEAD in order and type, such as 7L for %ld in tenth
// place. They print as "1 ab 2 3 c 4 de 5 6 7|8 fg 9 a h 11 ij 12 d ", where the a and the last d
// are 10 and 13 in hexadecimal.
#define TWENTY_ARGS                                                                                \
  1, "ab", 2u, 3u, 'c', 4, "de", 5u, 6u, 7L, 8, "fg", 9u, 10u, 'h', 11, "ij", 12u, 13u

template <class T>
void twenty(benchmark::State &state, const char *fmt, const T *values, float_env env,
            bool portkit) {
  // Follows the order of corpus_bench (enter, check, time, leave) but writes to g_out, since these
  // texts are short.
  if (!enter(state, env)) return;
  if (!portkit)
    for (size_t i = 0; i < kCorpus; ++i) {
      const std::string want = ours_text(fmt, TWENTY_ARGS, values[i]);
      glibc(fmt, TWENTY_ARGS, values[i]);
      // The comparison reads g_out up to its NUL, so a difference in either the content or the
      // length fails it.
      if (want != g_out) {
        state.SkipWithError("writes another text");
        leave();
        return;
      }
    }
  // Only the last argument changes between calls, so rows with different last directives differ by
  // the cost of that one directive.
  for (auto _ : state)
    for (size_t i = 0; i < kCorpus; ++i)
      benchmark::DoNotOptimize(portkit ? ours(fmt, TWENTY_ARGS, values[i])
                                       : static_cast<size_t>(glibc(fmt, TWENTY_ARGS, values[i])));
  leave();
}

template <class T>
void register_twenty(const std::string &what, const char *fmt, const T *values, float_env env) {
  const std::string name =
      "twenty directives, one " + what + ": " + std::to_string(kCorpus) + " calls";
  // Only the pointer to the values is captured, so the array must have static storage: the call is
  // made long after registration ends.
  benchmark::RegisterBenchmark((name + "/portkit").c_str(),
                               [=](benchmark::State &st) { twenty(st, fmt, values, env, true); });
  benchmark::RegisterBenchmark((name + "/glibc vsnprintf").c_str(),
                               [=](benchmark::State &st) { twenty(st, fmt, values, env, false); });
}

// "%'d" in de_DE.UTF-8 ('.' between groups of three): 16 integers of
// every length, one call a value.
void grouped(benchmark::State &state, bool portkit) {
  // Chosen around the points where a separator appears: 999 has none, 1000 prints as 1.000,
  // -1234567 as -1.234.567, and INT_MIN as -2.147.483.648.
  static const int values[kCorpus] = {0,       7,        -42,     999,      1000,      -65536,
                                      123456,  -1234567, 9999999, 10000000, 299792458, -100000,
                                      2147483, INT_MAX,  INT_MIN, 31415};
  corpus_bench(state, "%'d", values, kCorpus, float_env::de, portkit);
}

// The bool exists so that its initialiser runs before main, which registers the cases that are
// built in loops.
[[maybe_unused]] const bool g_float_registered = [] {
  struct row {
    const char *label;
    const char *fmt;
    // Selects the type register_float is instantiated with, so it must agree with the L in fmt;
    // otherwise the call would pass a type the directive does not read.
    bool long_double;
  };
  static const row rows[] = {{"%f", "%f", false},  {"%.3f", "%.3f", false}, {"%e", "%e", false},
                             {"%g", "%g", false},  {"%a", "%a", false},     {"%Lf", "%Lf", true},
                             {"%Le", "%Le", true}, {"%Lg", "%Lg", true}};
  static const struct {
    float_env env;
    const char *suffix;
  } envs[] = {{float_env::c, ""}, {float_env::de, " de_DE"}, {float_env::upward, " FE_UPWARD"}};
  // Room for every combination of environment, value kind and format. The skip below leaves 32 of
  // the 48 in use: 16 in the C locale and 8 in each of the other two.
  static std::string labels[3 * 2 * 8];
  size_t k = 0;
  for (const auto &e : envs)
    for (const bool random : {false, true})
      for (const row &r : rows) {
        // The locale and the mode for the four double conversions only.
        if (e.env != float_env::c && (r.long_double || r.fmt[1] == 'a')) continue;
        // Gives labels such as "float %.3f de_DE random", to which register_float adds the number
        // of values and the side.
        labels[k] = std::string("float ") + r.label + e.suffix + (random ? " random" : " typical");
        if (r.long_double)
          register_float<long double>(labels[k].c_str(), r.fmt, random, e.env);
        else
          register_float<double>(labels[k].c_str(), r.fmt, random, e.env);
        ++k;
      }
  benchmark::RegisterBenchmark("grouped %'d de_DE: 16 values/portkit",
                               [](benchmark::State &st) { grouped(st, true); });
  benchmark::RegisterBenchmark("grouped %'d de_DE: 16 values/glibc vsnprintf",
                               [](benchmark::State &st) { grouped(st, false); });
  // Static because the closures made by register_twenty keep pointers into it after this lambda
  // has returned.
  static const float_corpus typical = make_corpus(false);
  // Only %g runs in all three environments; the directives registered further down run in one
  // each.
  for (const auto &e : envs)
    register_twenty(std::string("%g") + e.suffix, TWENTY_HEAD "%g\n", typical.d, e.env);
  // One directive of each kind that the C library's printf once took.
  static const wchar_t *const wide_texts[kCorpus] = {
      L"a",          L"wide", L"text", L"of",    L"several", L"lengths", L"",  L"x",
      L"0123456789", L"abc",  L"defg", L"hijkl", L"mnopqr",  L"stuvwxy", L"z", L"wide text"};
  static wint_t wide_chars[kCorpus];
  static int grouped_ints[kCorpus];
  for (size_t i = 0; i < kCorpus; ++i) {
    // The letters a to p, all ASCII, which %lc can convert in the C locale.
    wide_chars[i] = static_cast<wint_t>(L'a' + i);
    // Spreads the integers over both signs. The remainder is at most 2147483646, so it fits an int
    // before the subtraction, and the results lie between -1000000000 and 1147483646. For example,
    // i = 0 gives -1000000000 and i = 1 gives -12345679.
    grouped_ints[i] = static_cast<int>(i * 987654321u % 2147483647u) - 1000000000;
  }
  // The type is spelled out in each of these calls because it decides what is passed for the last
  // directive: %Lg needs a long double, %ls a wide string and %lc a wint_t.
  register_twenty<double>("%a", TWENTY_HEAD "%a\n", typical.d, float_env::c);
  register_twenty<long double>("%Lg", TWENTY_HEAD "%Lg\n", typical.ld, float_env::c);
  register_twenty<const wchar_t *>("%ls", TWENTY_HEAD "%ls\n", wide_texts, float_env::c);
  register_twenty<wint_t>("%lc", TWENTY_HEAD "%lc\n", wide_chars, float_env::c);
  // Runs in de_DE because the C locale defines no thousands separator, so the ' flag would have
  // nothing to insert there.
  register_twenty<int>("%'d de_DE", TWENTY_HEAD "%'d\n", grouped_ints, float_env::de);
  return true;
}();

} // namespace
