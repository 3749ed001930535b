// nstrftime against the C library's strftime on formats both can produce;
// for %N the C library's side spells the same nanoseconds out literally.
// posixtime on 12-digit stamps is measured alone, for reference.
#include <portkit/posixtm.h>
#include <portkit/strftime.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// Formats one fixed local time with nstrftime and with strftime, and parses a few stamps with
// posixtime. Each formatting benchmark first goes through same_text, which runs both sides once
// and stops the benchmark if their output differs. sample() supplies the time and, on its first
// call, sets the time zone for the whole process, so it has to run before anything that depends on
// local time.
constexpr int kNs = 123456789;

const struct tm &sample() {
  static const struct tm tm = [] {
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    // 2011-03-13 07:06:40 UTC. Under the rule above, daylight time began at 07:00 UTC that day, so
    // this is 03:06:40 EDT.
    const time_t t = 1300000000;
    struct tm r;
    localtime_r(&t, &r);
    return r;
  }();
  return tm;
}

// Formats that must give the same text, one for each function.
struct Pair {
  const char *ours;
  const char *theirs;
};

constexpr Pair kYmdHms{"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M:%S"};
constexpr Pair kDate{"%a %b %e %T %Z %Y", "%a %b %e %T %Z %Y"};
// The literal digits have to match kNs; change them together.
constexpr Pair kIsoNs{"%F %T.%N %z", "%F %T.123456789 %z"};

// Both sides must produce the same text, or the comparison means nothing.
bool same_text(benchmark::State &state, const Pair &p) {
  char a[128], b[128];
  const size_t n = nstrftime(a, sizeof a, p.ours, &sample(), 0, kNs);
  const size_t m = strftime(b, sizeof b, p.theirs, &sample());
  // A length of 0 counts as failure, so two sides that both fail do not pass as equal.
  if (n == 0 || n != m || memcmp(a, b, n) != 0) {
    state.SkipWithError("the two sides differ");
    return false;
  }
  return true;
}

void ours(benchmark::State &state, Pair p) {
  if (!same_text(state, p)) return;
  const struct tm tm = sample();
  char buf[128];
  for (auto _ : state) {
    benchmark::DoNotOptimize(nstrftime(buf, sizeof buf, p.ours, &tm, 0, kNs));
    // Makes the compiler assume buf is read, so the writes to it are kept.
    benchmark::ClobberMemory();
  }
}

void theirs(benchmark::State &state, Pair p) {
  if (!same_text(state, p)) return;
  const struct tm tm = sample();
  char buf[128];
  for (auto _ : state) {
    benchmark::DoNotOptimize(strftime(buf, sizeof buf, p.theirs, &tm));
    benchmark::ClobberMemory();
  }
}

BENCHMARK_CAPTURE(ours, ymdhms, kYmdHms)->Name("ymdhms: \"%Y-%m-%d %H:%M:%S\"/portkit");
BENCHMARK_CAPTURE(theirs, ymdhms, kYmdHms)->Name("ymdhms: \"%Y-%m-%d %H:%M:%S\"/strftime");
BENCHMARK_CAPTURE(ours, date, kDate)->Name("date: \"%a %b %e %T %Z %Y\" in EST5EDT/portkit");
BENCHMARK_CAPTURE(theirs, date, kDate)->Name("date: \"%a %b %e %T %Z %Y\" in EST5EDT/strftime");
BENCHMARK_CAPTURE(ours, iso_ns, kIsoNs)->Name("iso_ns: \"%F %T.%N %z\"/portkit");
BENCHMARK_CAPTURE(theirs, iso_ns, kIsoNs)->Name("iso_ns: \"%F %T.%N %z\"/strftime");

void posixtime12(benchmark::State &state) {
  // Called only for its side effect of setting TZ, as posixtime yields a time_t from local time.
  sample(); // the time zone
  const char *stamps[] = {"201112131415", "197001010000", "203801190314", "999912312359"};
  // The mask in i++ & 3 cycles through the four stamps; it works only for a count that is a power
  // of two.
  size_t i = 0;
  time_t t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        posixtime(&t, stamps[i++ & 3], TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR));
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(posixtime12)->Name("posixtime12: 12-digit time stamps");

} // namespace
