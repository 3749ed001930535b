// freadseek against what a program would write instead:
// - pipe64MiB: skipping 64 MiB of a pipe, against reading it with fread
//   into a scratch buffer of the same block size;
// - seek-N: skips of N bytes on a regular file with nothing buffered,
//   against fseeko(SEEK_CUR). One system call a skip on either side
//   (strace -c -e trace=lseek on this benchmark counts them);
// - read-seek-N: one byte read, then a skip of N - 1 bytes that leaves the
//   buffer, against fseeko(SEEK_CUR) and against fread into scratch.
#include <portkit/freadseek.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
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

constexpr int kSkips = 1000;

// A regular file of 8 MiB, shared by the seekable cases.
const char *seekable_file() {
  static const std::string path = [] {
    char name[] = "/tmp/portkit-bench-freadseek-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    const std::vector<char> chunk(1 << 20, 's');
    for (int i = 0; i < 8; ++i)
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) abort();
    close(fd);
    atexit([] { unlink(seekable_file()); });
    return std::string(name);
  }();
  return path.c_str();
}

// KSKIPS rounds of READ bytes read and a skip of STEP, from the start.
template <class Skip> void seekable(benchmark::State &state, size_t read, size_t step, Skip skip) {
  FILE *fp = fopen(seekable_file(), "r");
  if (fp == nullptr) return state.SkipWithError("fopen");
  for (auto _ : state) {
    for (int i = 0; i < kSkips; ++i) {
      for (size_t r = 0; r < read; ++r) benchmark::DoNotOptimize(getc(fp));
      if (skip(fp, step) != 0) state.SkipWithError("skip");
    }
    fseeko(fp, 0, SEEK_SET);
  }
  fclose(fp);
  state.SetItemsProcessed(int64_t(state.iterations()) * kSkips);
}

int skip_freadseek(FILE *fp, size_t n) { return freadseek(fp, n); }
int skip_fseeko(FILE *fp, size_t n) { return fseeko(fp, static_cast<off_t>(n), SEEK_CUR); }
int skip_fread(FILE *fp, size_t n) {
  char block[4096];
  while (n > 0) {
    const size_t want = n < sizeof block ? n : sizeof block;
    if (fread(block, 1, want, fp) != want) return -1;
    benchmark::DoNotOptimize(block);
    n -= want;
  }
  return 0;
}

template <size_t Step> void seek_ours(benchmark::State &state) {
  seekable(state, 0, Step, skip_freadseek);
}
template <size_t Step> void seek_fseeko(benchmark::State &state) {
  seekable(state, 0, Step, skip_fseeko);
}
template <size_t Step> void read_seek_ours(benchmark::State &state) {
  seekable(state, 1, Step - 1, skip_freadseek);
}
template <size_t Step> void read_seek_fseeko(benchmark::State &state) {
  seekable(state, 1, Step - 1, skip_fseeko);
}
template <size_t Step> void read_seek_fread(benchmark::State &state) {
  seekable(state, 1, Step - 1, skip_fread);
}

#define PORTKIT_SEEK_CASE(STEP)                                                                    \
  BENCHMARK(seek_ours<STEP>)                                                                       \
      ->Name("seek-" #STEP ": skips of " #STEP " B, nothing buffered/portkit");                    \
  BENCHMARK(seek_fseeko<STEP>)                                                                     \
      ->Name("seek-" #STEP ": skips of " #STEP " B, nothing buffered/fseeko")
PORTKIT_SEEK_CASE(1);
PORTKIT_SEEK_CASE(64);
PORTKIT_SEEK_CASE(4096);
#undef PORTKIT_SEEK_CASE

#define PORTKIT_READ_SEEK_CASE(STEP)                                                               \
  BENCHMARK(read_seek_ours<STEP>)                                                                  \
      ->Name("read-seek-" #STEP ": a byte read, then a skip to the next " #STEP " B/portkit");     \
  BENCHMARK(read_seek_fseeko<STEP>)                                                                \
      ->Name("read-seek-" #STEP ": a byte read, then a skip to the next " #STEP " B/fseeko");      \
  BENCHMARK(read_seek_fread<STEP>)                                                                 \
      ->Name("read-seek-" #STEP ": a byte read, then a skip to the next " #STEP " B/fread")
PORTKIT_READ_SEEK_CASE(256);
PORTKIT_READ_SEEK_CASE(4096);
#undef PORTKIT_READ_SEEK_CASE

BENCHMARK(ours)->Name("pipe64MiB: skip 64 MiB of a pipe/portkit")->Unit(benchmark::kMillisecond);
BENCHMARK(theirs)
    ->Name("pipe64MiB: skip 64 MiB of a pipe/fread loop")
    ->Unit(benchmark::kMillisecond);

} // namespace
