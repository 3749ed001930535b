// Shared main of the benchmarks: runs them as usual, then prints one line
// per "case/portkit" + "case/peer" pair:
//   ratio CASE: peer/portkit = R
// and likewise for any further side beside "case/portkit" (say "case/absl"):
//   ratio CASE: absl/portkit = R
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      times_[name.substr(0, slash)][name.substr(slash + 1)] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto &[name, sides] : times_) {
      const auto p = sides.find("portkit");
      if (p == sides.end() || p->second <= 0) continue;
      // "peer" first, as it always was; then any others.
      if (const auto q = sides.find("peer"); q != sides.end())
        std::printf("ratio %s: peer/portkit = %.2f\n", name.c_str(), q->second / p->second);
      for (const auto &[side, time] : sides)
        if (side != "portkit" && side != "peer")
          std::printf("ratio %s: %s/portkit = %.2f\n", name.c_str(), side.c_str(),
                      time / p->second);
    }
    std::fflush(stdout);
  }

private:
  std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Colour only on a terminal: a log (make bench) is read by scripts.
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
