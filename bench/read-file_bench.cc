// read_file of regular files of 1 KiB, 64 KiB and 256 MB against what a
// program would write: open, a read loop into a buffer sized from fstat,
// close.
#include <portkit/read-file.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Owns a temporary file for as long as the object lives: the constructor creates and fills it, the
// destructor unlinks it. The descriptor is closed after writing, since both benchmarks open the
// file by path in each iteration. A copy's destructor would unlink the file the original still
// names, so file_of builds each object in place in its map.
class TestFile {
public:
  explicit TestFile(size_t bytes) : bytes_(bytes) {
    char name[] = "/tmp/portkit-bench-read-file-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    path_ = name;
    const std::vector<char> chunk(1 << 20, 'r');
    // Writes up to 1 MiB at a time, so 1 KiB takes one write and 256 MiB takes 256. A short write
    // aborts rather than being resumed.
    for (size_t done = 0; done < bytes;) {
      const size_t n = bytes - done < chunk.size() ? bytes - done : chunk.size();
      if (write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) abort();
      done += n;
    }
    close(fd);
  }
  ~TestFile() { unlink(path_.c_str()); }
  const char *path() const { return path_.c_str(); }
  size_t bytes() const { return bytes_; }

private:
  size_t bytes_;
  std::string path_;
};

// The file is made on first use and then shared by both sides of a size. References into a
// std::map survive later insertions, so callers may keep the result.
const TestFile &file_of(size_t bytes) {
  static std::map<size_t, TestFile> files;
  auto it = files.find(bytes);
  if (it == files.end()) it = files.try_emplace(bytes, bytes).first;
  return it->second;
}

template <size_t Bytes> void ours(benchmark::State &state) {
  const TestFile &f = file_of(Bytes);
  for (auto _ : state) {
    size_t length;
    char *buf = read_file(f.path(), &length);
    if (buf == nullptr || length != f.bytes()) state.SkipWithError("read_file");
    benchmark::DoNotOptimize(buf);
    free(buf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes()));
}

template <size_t Bytes> void theirs(benchmark::State &state) {
  const TestFile &f = file_of(Bytes);
  for (auto _ : state) {
    const int fd = open(f.path(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    // The spare byte holds the final NUL and keeps the last read's count above zero: for 1024
    // bytes, the second read asks for 1 and gets 0, which ends the loop.
    const size_t size = static_cast<size_t>(st.st_size) + 1;
    char *buf = static_cast<char *>(malloc(size));
    size_t used = 0;
    for (ssize_t n; (n = read(fd, buf + used, size - used)) > 0;) used += static_cast<size_t>(n);
    buf[used] = '\0';
    close(fd);
    if (used != f.bytes()) state.SkipWithError("read");
    benchmark::DoNotOptimize(buf);
    free(buf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes()));
}

BENCHMARK(ours<1 << 10>)->Name("file1KiB: a 1 KiB regular file/portkit");
BENCHMARK(theirs<1 << 10>)->Name("file1KiB: a 1 KiB regular file/read loop");
BENCHMARK(ours<64 << 10>)->Name("file64KiB: a 64 KiB regular file/portkit");
BENCHMARK(theirs<64 << 10>)->Name("file64KiB: a 64 KiB regular file/read loop");
BENCHMARK(ours<256 << 20>)
    ->Name("file256MB: a 256 MB regular file/portkit")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(theirs<256 << 20>)
    ->Name("file256MB: a 256 MB regular file/read loop")
    ->Unit(benchmark::kMillisecond);

} // namespace
