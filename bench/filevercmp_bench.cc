// filevercmp against the C library's strverscmp, which orders versions too
// (differently, but the same job), on three corpora, each its own row:
// sorting 100,000 version strings ("1.2.10", "2.0rc1"), sorting 100,000
// file names as a directory holds them (libfoo-1.2.10.tar.gz, IMG_0042.JPG,
// notes~, .bashrc), and comparing 100,000 random pairs of those names.
#include <portkit/filevercmp.h>

#include <benchmark/benchmark.h>
#include <stdio.h>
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

// Bare version strings: one to four numeric parts, now and then a tag.
const std::vector<std::string> &versions() {
  static const std::vector<std::string> all = [] {
    static const char *const tags[] = {"", "", "", "", "rc1", "rc2", "beta3", "a", "-1", "~pre"};
    std::mt19937 gen(7);
    std::vector<std::string> out;
    while (out.size() < kCount) {
      std::string s;
      const int parts = 1 + int(gen() % 4);
      for (int p = 0; p < parts; ++p) {
        if (p > 0) s += '.';
        s += std::to_string(gen() % (p == 0 ? 12 : 120));
      }
      s += tags[gen() % std::size(tags)];
      out.push_back(std::move(s));
    }
    return out;
  }();
  return all;
}

// Names as a home directory and a camera card hold them, beside the
// packages of names(): photos, documents, backups, hidden files.
const std::vector<std::string> &realistic() {
  static const std::vector<std::string> all = [] {
    static const char *const plain[] = {
        ".bashrc", ".profile", "notes~", "README", "Makefile",
        "a.out",   "TODO.md",  ".git",   "core",   "report-final-v2.pdf"};
    std::mt19937 gen(9);
    std::vector<std::string> out;
    const auto &packages = names();
    while (out.size() < kCount) {
      char buf[64];
      switch (gen() % 4) {
      case 0:
        snprintf(buf, sizeof buf, "IMG_%04u.JPG", unsigned(gen() % 10000));
        out.emplace_back(buf);
        break;
      case 1:
        snprintf(buf, sizeof buf, "chapter%u-draft%u.txt", unsigned(gen() % 30),
                 unsigned(gen() % 9));
        out.emplace_back(buf);
        break;
      case 2: out.emplace_back(plain[gen() % std::size(plain)]); break;
      default: out.push_back(packages[gen() % packages.size()]); break;
      }
    }
    return out;
  }();
  return all;
}

template <int (*Cmp)(const char *, const char *)>
void sort_strings(benchmark::State &state, const std::vector<std::string> &all) {
  std::vector<const char *> base;
  for (const std::string &s : all) base.push_back(s.c_str());
  std::vector<const char *> v;
  for (auto _ : state) {
    v = base;
    std::sort(v.begin(), v.end(), [](const char *a, const char *b) { return Cmp(a, b) < 0; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(base.size()));
}

template <int (*Cmp)(const char *, const char *)> void sort_versions(benchmark::State &state) {
  sort_strings<Cmp>(state, versions());
}
template <int (*Cmp)(const char *, const char *)> void sort_realistic(benchmark::State &state) {
  sort_strings<Cmp>(state, realistic());
}

// KCOUNT pairs of names drawn at random: most differ early, unlike the
// neighbours a sort compares.
template <int (*Cmp)(const char *, const char *)> void random_pairs(benchmark::State &state) {
  static const std::vector<std::pair<const char *, const char *>> pairs = [] {
    std::mt19937 gen(13);
    const auto &all = realistic();
    std::vector<std::pair<const char *, const char *>> out;
    for (size_t i = 0; i < kCount; ++i)
      out.emplace_back(all[gen() % all.size()].c_str(), all[gen() % all.size()].c_str());
    return out;
  }();
  for (auto _ : state) {
    int sum = 0;
    for (const auto &[a, b] : pairs) sum += Cmp(a, b) < 0;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

template <int (*Cmp)(const char *, const char *)> void sort_names(benchmark::State &state) {
  sort_strings<Cmp>(state, names());
}

using bench_fn = void (*)(benchmark::State &);

// A case on both sides, named "CASE/portkit" and "CASE/strverscmp".
void add(const char *name, bench_fn ours, bench_fn peer) {
  benchmark::RegisterBenchmark((std::string(name) + "/portkit").c_str(), ours)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((std::string(name) + "/strverscmp").c_str(), peer)
      ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  add("sort100k: sort 100,000 package-style file names", sort_names<filevercmp>,
      sort_names<strverscmp>);
  add("versions: sort 100,000 version strings", sort_versions<filevercmp>,
      sort_versions<strverscmp>);
  add("names: sort 100,000 names of packages, photos, documents and dot files",
      sort_realistic<filevercmp>, sort_realistic<strverscmp>);
  add("random-pairs: compare 100,000 random pairs of those names", random_pairs<filevercmp>,
      random_pairs<strverscmp>);
  return true;
}();

} // namespace
