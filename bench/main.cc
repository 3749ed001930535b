// Shared main of the benchmarks: runs them as usual, then prints one line
// per "case/portkit" + "case/peer" pair:
//   ratio CASE: peer/portkit = R
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      const std::string side = name.substr(slash + 1);
      if (side != "portkit" && side != "peer") continue;
      times_[name.substr(0, slash)][side] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto &[name, sides] : times_) {
      const auto p = sides.find("portkit"), q = sides.find("peer");
      if (p == sides.end() || q == sides.end() || p->second <= 0) continue;
      std::printf("ratio %s: peer/portkit = %.2f\n", name.c_str(), q->second / p->second);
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
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
