// Skipping 64 MiB of a pipe with freadseek against reading it with fread
// into a scratch buffer of the same block size.
#include <portkit/freadseek.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

constexpr size_t kBytes = 64u << 20;

template <class Skip> void run(benchmark::State &state, Skip skip) {
  signal(SIGPIPE, SIG_IGN);
  static const std::vector<char> chunk(1 << 16, 'p');
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("pipe");
    std::thread writer([wfd = fds[1]] {
      for (size_t done = 0; done < kBytes;) {
        const ssize_t n = write(wfd, chunk.data(), chunk.size());
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(wfd);
    });
    FILE *fp = fdopen(fds[0], "r");
    skip(fp);
    if (fgetc(fp) != EOF) state.SkipWithError("did not reach the end");
    fclose(fp);
    writer.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void ours(benchmark::State &state) {
  run(state, [](FILE *fp) { benchmark::DoNotOptimize(freadseek(fp, kBytes)); });
}
void theirs(benchmark::State &state) {
  run(state, [](FILE *fp) {
    char block[4096];
    while (fread(block, 1, sizeof block, fp) == sizeof block) benchmark::DoNotOptimize(block);
  });
}

BENCHMARK(ours)->Name("pipe64MiB: skip 64 MiB of a pipe/portkit")->Unit(benchmark::kMillisecond);
BENCHMARK(theirs)
    ->Name("pipe64MiB: skip 64 MiB of a pipe/fread loop")
    ->Unit(benchmark::kMillisecond);

} // namespace
