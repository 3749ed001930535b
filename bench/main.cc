// Shared main of the benchmarks. A case is a set of Google Benchmark names
// "CASE/portkit" and "CASE/PEER", one per peer, PEER being the peer's display
// name ("ascii-C/strcasecmp", "lookup-hit/std::unordered_set<void*>").
//
// Without --portkit_reps this is Google Benchmark's usual main. With
// --portkit_reps=N (what scripts/bench.sh uses) every case runs N rounds;
// each round runs every side of the case once, back to back, the portkit
// side first in even rounds and last in odd ones, so that a drift of the
// machine's speed falls on both sides alike and a ratio can be taken per
// round. Each side of each round warms up before it is timed. The only output
// is one tab-separated line per timed run, which scripts/bench-report.py
// reads:
//   run  CASE  SIDE  ROUND  CPU_NS  REAL_NS  ITERATIONS  COUNTERS  ERROR
// CPU_NS and REAL_NS are per iteration; COUNTERS is "name=value" joined by
// ';'; ERROR is empty for a good run. Tabs and newlines in names become
// spaces.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char kPortkitSide[] = "/portkit";

// Keeps what each run measured; prints nothing itself.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
  bool ReportContext(const Context &) override { return true; }
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration) runs_.push_back(run);
  }
  std::vector<Run> take() { return std::move(runs_); }

private:
  std::vector<Run> runs_;
};

// Lists the benchmarks the filter on the command line selects, by running
// Google Benchmark's own listing into a string.
std::vector<std::string> list_benchmarks(const char *program) {
  std::string on = "--benchmark_list_tests=true", off = "--benchmark_list_tests=false";
  std::string prog = program;
  char *list_argv[] = {prog.data(), on.data(), nullptr};
  int list_argc = 2;
  benchmark::Initialize(&list_argc, list_argv);
  std::ostringstream names;
  CollectingReporter reporter;
  reporter.SetOutputStream(&names);
  reporter.SetErrorStream(&names);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  char *reset_argv[] = {prog.data(), off.data(), nullptr};
  int reset_argc = 2;
  benchmark::Initialize(&reset_argc, reset_argv);

  std::vector<std::string> out;
  std::istringstream in(names.str());
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// A regular expression matching NAME and nothing else, in the syntaxes the
// library may have been built with (ECMAScript or POSIX extended). '<' and
// '>' stay bare: escaped, POSIX reads them as word boundaries.
std::string exact_pattern(const std::string &name) {
  std::string re = "^";
  for (char c : name) {
    if (std::strchr(".[(){}*+?|$", c) != nullptr) {
      re += '[';
      re += c;
      re += ']';
    } else if (c == '^' || c == '\\' || c == ']') {
      re += '\\';
      re += c;
    } else {
      re += c;
    }
  }
  return re + "$";
}

std::string clean(std::string s) {
  for (char &c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

struct bench_case {
  std::string name;
  std::vector<std::string> sides; // full benchmark names, portkit's first
};

// Groups the names into cases. A name belongs to the longest case whose
// "CASE/" it starts with, so peer names may hold '/' themselves; names of no
// case (no portkit side) are left out.
std::vector<bench_case> group(const std::vector<std::string> &names) {
  std::vector<bench_case> cases;
  const size_t suffix = sizeof kPortkitSide - 1;
  for (const std::string &n : names)
    if (n.size() > suffix && n.compare(n.size() - suffix, suffix, kPortkitSide) == 0)
      cases.push_back({n.substr(0, n.size() - suffix), {n}});
  for (const std::string &n : names) {
    bench_case *best = nullptr;
    for (bench_case &c : cases) {
      if (n == c.sides[0]) {
        best = nullptr;
        break;
      }
      if (n.size() > c.name.size() + 1 && n.compare(0, c.name.size(), c.name) == 0 &&
          n[c.name.size()] == '/' && (best == nullptr || c.name.size() > best->name.size()))
        best = &c;
    }
    if (best != nullptr) best->sides.push_back(n);
  }
  return cases;
}

void print_run(const bench_case &c, const std::string &full, int round,
               const benchmark::BenchmarkReporter::Run &run) {
  const double iters = run.iterations > 0 ? double(run.iterations) : 1.0;
  std::string counters;
  for (const auto &[key, counter] : run.counters) {
    if (!counters.empty()) counters += ';';
    char value[64];
    std::snprintf(value, sizeof value, "%.9g", double(counter.value));
    counters += clean(key) + "=" + value;
  }
  const std::string side = full.substr(c.name.size() + 1);
  std::printf("run\t%s\t%s\t%d\t%.6g\t%.6g\t%lld\t%s\t%s\n", clean(c.name).c_str(),
              clean(side).c_str(), round, run.cpu_accumulated_time / iters * 1e9,
              run.real_accumulated_time / iters * 1e9, static_cast<long long>(run.iterations),
              counters.c_str(), run.error_occurred ? clean(run.error_message).c_str() : "");
}

int run_rounds(const char *program, int rounds) {
  const std::vector<bench_case> cases = group(list_benchmarks(program));
  if (cases.empty()) {
    std::fprintf(stderr, "%s: no case (CASE/portkit) matches the filter\n", program);
    return 1;
  }
  CollectingReporter reporter;
  for (const bench_case &c : cases) {
    for (int round = 0; round < rounds; ++round) {
      std::vector<std::string> order = c.sides;
      if (round % 2 != 0) std::reverse(order.begin(), order.end());
      for (const std::string &full : order) {
        benchmark::RunSpecifiedBenchmarks(&reporter, exact_pattern(full));
        const auto runs = reporter.take();
        if (runs.empty()) {
          std::fprintf(stderr, "%s: %s did not run\n", program, full.c_str());
          return 1;
        }
        print_run(c, full, round, runs.back());
      }
      std::fflush(stdout);
    }
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  // Our own flag first, out of Google Benchmark's sight.
  int rounds = 0;
  std::vector<char *> args;
  bool have_min_time = false, have_warmup = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--portkit_reps=", 15) == 0) {
      rounds = std::atoi(argv[i] + 15);
      if (rounds < 1) {
        std::fprintf(stderr, "%s: --portkit_reps wants a positive count\n", argv[0]);
        return 2;
      }
      continue;
    }
    have_min_time |= std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0;
    have_warmup |= std::strncmp(argv[i], "--benchmark_min_warmup_time=", 28) == 0;
    args.push_back(argv[i]);
  }
  // Round mode's defaults: a short timed run after a short warm-up, many
  // times over, rather than one long run.
  std::string min_time = "--benchmark_min_time=0.1", warmup = "--benchmark_min_warmup_time=0.05";
  if (rounds > 0 && !have_min_time) args.push_back(min_time.data());
  if (rounds > 0 && !have_warmup) args.push_back(warmup.data());
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;

  int status = 0;
  if (rounds > 0) {
    status = run_rounds(argv[0], rounds);
  } else {
    benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO)
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  return status;
}
