// Sorting 100,000 file names: filevercmp against the C library's
// strverscmp, which orders versions too (differently, but the same job).
#include <portkit/filevercmp.h>

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kCount = 100000;

// Names as a directory of packages and sources holds them: a stem,
// versions of one to four parts, release tags, file-type suffixes, and
// now and then a backup or a hidden name.
const std::vector<std::string> &names() {
  static const std::vector<std::string> all = [] {
    static const char *const stems[] = {"libfoo",      "bar-utils", "qux", "core", "net-tools",
                                        "python3-zed", "kernel",    "doc", "x",    "tzdata"};
    static const char *const tags[] = {"", "", "", "rc1", "rc2", "beta3", "a", "-1", "-2.fc9"};
    static const char *const suffixes[] = {".tar.gz", ".tar.bz2", ".tar.xz", ".deb", ".rpm",
                                           ".zip",    "",         ".txt",    ".c",   ".o"};
    static const char *const backups[] = {"", "", "", "", "", "", "~", ".~1~", ".~12~", ".orig"};
    std::mt19937 gen(42);
    auto pick = [&](auto &arr) { return arr[gen() % std::size(arr)]; };
    std::vector<std::string> out;
    out.reserve(kCount);
    while (out.size() < kCount) {
      std::string s = gen() % 20 == 0 ? "." : "";
      s += pick(stems);
      s += gen() % 2 ? '-' : '_';
      const int parts = 1 + int(gen() % 4);
      for (int p = 0; p < parts; ++p) {
        if (p > 0) s += '.';
        s += std::to_string(gen() % (p == 0 ? 12 : 40));
      }
      s += pick(tags);
      s += pick(suffixes);
      s += pick(backups);
      out.push_back(std::move(s));
    }
    return out;
  }();
  return all;
}

template <int (*Cmp)(const char *, const char *)> void sort_names(benchmark::State &state) {
  std::vector<const char *> base;
  for (const std::string &s : names()) base.push_back(s.c_str());
  std::vector<const char *> v;
  for (auto _ : state) {
    v = base;
    std::sort(v.begin(), v.end(), [](const char *a, const char *b) { return Cmp(a, b) < 0; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(base.size()));
}

BENCHMARK(sort_names<filevercmp>)
    ->Name("sort100k: sort 100,000 package-style file names/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sort_names<strverscmp>)
    ->Name("sort100k: sort 100,000 package-style file names/strverscmp")
    ->Unit(benchmark::kMillisecond);

} // namespace
