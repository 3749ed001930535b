// getndelim2 with one delimiter and no limit against glibc getdelim,
// reading every line of a 100 MB file of lines of mixed length.
#include <portkit/getndelim2.h>

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// Times two line readers over one generated file, which lives as long as a static LinesFile
// object: the constructor writes it and the destructor removes it. run() obtains the path before
// its timed loop, so the writing is never measured. Each iteration reopens the file and reads it
// to the end through the callback it was given, with one buffer that the reader grows. The two
// cases differ only in that callback.
class LinesFile {
public:
  LinesFile() {
    char name[] = "/tmp/portkit-bench-lines-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    path_ = name;
    FILE *fp = fdopen(fd, "w");
    uint32_t seed = 1;
    std::string line;
    // Only whole lines are written, so the file may exceed kBytes by up to 1,999 bytes.
    for (size_t written = 0; written < kBytes;) {
      // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run. The first
      // step gives 1103527590, hence a short line of 14 letters 'w'.
      seed = seed * 1103515245u + 12345u;
      // Mostly short lines, now and then a long one.
      const size_t len = (seed >> 16) % 16 == 0 ? (seed >> 4) % 2000 : (seed >> 8) % 120;
      line.assign(len, static_cast<char>('a' + seed % 26));
      line += '\n';
      fwrite(line.data(), 1, line.size(), fp);
      written += line.size();
    }
    fclose(fp);
  }
  ~LinesFile() { unlink(path_.c_str()); }
  const char *path() const { return path_.c_str(); }
  static constexpr size_t kBytes = 100u << 20;

private:
  std::string path_;
};

const LinesFile &lines() {
  static LinesFile f;
  return f;
}

template <class Read> void run(benchmark::State &state, Read read) {
  const char *path = lines().path();
  size_t total = 0;
  for (auto _ : state) {
    FILE *fp = fopen(path, "r");
    char *line = nullptr;
    size_t size = 0;
    for (ssize_t n; (n = read(&line, &size, fp)) >= 0;) total += static_cast<size_t>(n);
    free(line);
    fclose(fp);
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LinesFile::kBytes));
}

void ours(benchmark::State &state) {
  // New data goes at offset 0, overwriting the previous line; EOF stands for no second delimiter.
  run(state,
      [](char **l, size_t *s, FILE *fp) { return getndelim2(l, s, 0, SIZE_MAX, '\n', EOF, fp); });
}
void theirs(benchmark::State &state) {
  run(state, [](char **l, size_t *s, FILE *fp) { return getdelim(l, s, '\n', fp); });
}

BENCHMARK(ours)
    ->Name("lines100MB: every line of a 100 MB file, lines of 0 to 2000 bytes/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(theirs)
    ->Name("lines100MB: every line of a 100 MB file, lines of 0 to 2000 bytes/getdelim")
    ->Unit(benchmark::kMillisecond);

} // namespace
