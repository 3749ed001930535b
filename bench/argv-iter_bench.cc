// argv_iter over a million NUL-separated file names in a regular file (as
// find -print0 writes them), against getdelim('\0') on the same stream: the
// iteration is a thin layer over the C library's delimited read, and this
// measures what the layer costs.
#include <portkit/argv-iter.h>

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>

namespace {

// Both cases walk one temporary file of generated names, written on the first call to names_file()
// and shared from then on. Each iteration opens the file afresh and adds up the first byte of
// every item, so that the loop uses what it reads. It then checks that the walk stopped at the end
// of the file, not on an error, after exactly kNames items, so a short read cannot pass for a fast
// one.
constexpr size_t kNames = 1000000;

const char *names_file() {
  static const std::string path = [] {
    char name[] = "/tmp/portkit-bench-argv-iter-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    FILE *fp = fdopen(fd, "w");
    // The fixed seed makes a given build write the same names on every run. Names may repeat,
    // which does no harm since only their number is checked.
    std::mt19937 gen(8);
    static const char *const kDirs[] = {"src/", "src/lib/", "doc/", "tests/data/", ""};
    for (size_t i = 0; i < kNames; ++i) {
      fprintf(fp, "%sfile-%zu", kDirs[gen() % 5], static_cast<size_t>(gen() % 100000));
      if (gen() % 3 == 0) fputs(".txt", fp);
      // The last name gets its NUL too, so there are as many terminators as names.
      fputc('\0', fp);
    }
    // Buffered names may reach the disk only here, so a failure would mean a truncated file.
    if (fclose(fp) != 0) abort();
    atexit([] { unlink(names_file()); });
    return std::string(name);
  }();
  return path.c_str();
}

void ours(benchmark::State &state) {
  const char *path = names_file();
  for (auto _ : state) {
    FILE *fp = fopen(path, "r");
    argv_iter_record *ai = argv_iter_init_stream(fp);
    argv_iter_err err;
    size_t bytes = 0;
    while (char *item = argv_iter(ai, &err)) bytes += item[0];
    benchmark::DoNotOptimize(bytes);
    // The null that ends the loop does not say why it ended; err does.
    if (err != ARGV_ITER_EOF || argv_iter_n_args(ai) != kNames) state.SkipWithError("items");
    argv_iter_free(ai);
    fclose(fp);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNames));
}

void theirs(benchmark::State &state) {
  const char *path = names_file();
  for (auto _ : state) {
    FILE *fp = fopen(path, "r");
    // Null and 0 make getdelim allocate the buffer, which it then reuses and grows from record to
    // record, so one free per iteration is enough.
    char *item = nullptr;
    size_t size = 0, count = 0, bytes = 0;
    while (getdelim(&item, &size, '\0', fp) >= 0) {
      bytes += item[0];
      ++count;
    }
    benchmark::DoNotOptimize(bytes);
    // getdelim returns -1 at the end and on failure alike, and feof tells them apart.
    if (!feof(fp) || count != kNames) state.SkipWithError("items");
    free(item);
    fclose(fp);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNames));
}

BENCHMARK(ours)
    ->Name("names1M: a million NUL-separated names/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(theirs)
    ->Name("names1M: a million NUL-separated names/getdelim")
    ->Unit(benchmark::kMillisecond);

} // namespace
