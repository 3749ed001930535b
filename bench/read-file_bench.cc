// read_file of a 256 MB regular file against one read loop into a buffer
// sized from fstat.
#include <portkit/read-file.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Writes one temporary file on first use and times two ways of loading all of it into malloc'ed
// memory. The BigFile object owns the file: its constructor creates it, and its destructor removes
// it when the program exits. Both loops allocate, check the length and free within the timed part,
// so the cost of fresh memory counts on both sides.
class BigFile {
public:
  BigFile() {
    // A writable array, because mkstemp replaces the X's in place.
    char name[] = "/tmp/portkit-bench-read-file-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    path_ = name;
    const std::vector<char> chunk(1 << 20, 'r');
    // 268435456 / 1048576 makes 256 writes; kBytes must stay a multiple of the chunk size.
    for (size_t i = 0; i < kBytes / chunk.size(); ++i)
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) abort();
    close(fd);
  }
  ~BigFile() { unlink(path_.c_str()); }
  const char *path() const { return path_.c_str(); }
  static constexpr size_t kBytes = 256u << 20;

private:
  std::string path_;
};

const BigFile &big() {
  static BigFile f;
  return f;
}

void ours(benchmark::State &state) {
  const char *path = big().path();
  for (auto _ : state) {
    size_t length;
    char *buf = read_file(path, &length);
    if (buf == nullptr || length != BigFile::kBytes) state.SkipWithError("read_file");
    benchmark::DoNotOptimize(buf);
    free(buf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BigFile::kBytes));
}

void theirs(benchmark::State &state) {
  const char *path = big().path();
  for (auto _ : state) {
    const int fd = open(path, O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    // The extra byte holds the terminating NUL. It also leaves room for the last read, which asks
    // for one byte and gets 0 at end of file.
    const size_t size = static_cast<size_t>(st.st_size) + 1;
    char *buf = static_cast<char *>(malloc(size));
    size_t used = 0;
    for (ssize_t n; (n = read(fd, buf + used, size - used)) > 0;) used += static_cast<size_t>(n);
    buf[used] = '\0';
    close(fd);
    if (used != BigFile::kBytes) state.SkipWithError("read");
    benchmark::DoNotOptimize(buf);
    free(buf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BigFile::kBytes));
}

BENCHMARK(ours)->Name("file256MB: a 256 MB regular file/portkit")->Unit(benchmark::kMillisecond);
BENCHMARK(theirs)
    ->Name("file256MB: a 256 MB regular file/read loop")
    ->Unit(benchmark::kMillisecond);

} // namespace
