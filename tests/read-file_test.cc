// fread_file, read_file and read_binary_file: sizing, growth, shrinking,
// and every failure path with its errno and nothing left behind.
#include <portkit/read-file.h>

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "alloc-fail.h"
#include "fread-sources.h"

namespace {

using fread_sources::Kind;
using fread_sources::Source;

bool fail_close = false;

} // namespace

// read_file closes its descriptor with close. Closing a local file does not
// fail on demand, so this binary supplies its own close (the library's calls
// take it in place of the C library's): it closes the descriptor and then,
// when asked, reports EIO as a failed close would.
extern "C" int close(int fd) {
  using fn = int (*)(int);
  static const fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "close"));
  const int r = real(fd);
  if (!fail_close) return r;
  errno = EIO;
  return -1;
}

namespace {

class TempFile {
public:
  explicit TempFile(const std::string &content) {
    char name[] = "/tmp/portkit-read-file-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  const char *path() const { return path_.c_str(); }

private:
  std::string path_;
};

constexpr size_t kUntouched = 0xdead;

// fread_file on SRC, counting the allocations it makes.
struct Read {
  char *buf;
  size_t length = kUntouched;
  long allocations;
};
Read read_counting(FILE *fp, long fail_nth = 0) {
  Read r;
  if (fail_nth > 0)
    alloc_fail::fail_nth(fail_nth);
  else
    alloc_fail::reset();
  r.buf = fread_file(fp, &r.length);
  r.allocations = alloc_fail::count();
  alloc_fail::reset();
  return r;
}

TEST(FreadFile, EmptyFile) {
  Source src(Kind::kFile, "");
  Read r = read_counting(src.fp());
  ASSERT_NE(r.buf, nullptr);
  EXPECT_EQ(r.length, 0u);
  EXPECT_EQ(r.buf[0], '\0');
  free(r.buf);
}

// Sized from the file: one allocation of 8193 bytes, no reallocation.
TEST(FreadFile, RegularFileInOneAllocation) {
  const std::string text = fread_sources::sample_text(8192);
  Source src(Kind::kFile, text);
  Read r = read_counting(src.fp());
  ASSERT_NE(r.buf, nullptr);
  EXPECT_EQ(r.allocations, 1);
  EXPECT_GE(malloc_usable_size(r.buf), 8193u);
  EXPECT_EQ(r.length, 8192u);
  EXPECT_EQ(std::string(r.buf, r.length), text);
  EXPECT_EQ(r.buf[r.length], '\0');
  free(r.buf);
}

// 8192, then 12288, then shrunk to 10001. With the shrink made to fail, the
// 12288-byte buffer is kept, which shows the growth step.
TEST(FreadFile, PipeGrowsByHalfAndShrinks) {
  const std::string text = fread_sources::sample_text(10000);
  {
    Source src(Kind::kPipe, text);
    Read r = read_counting(src.fp());
    ASSERT_NE(r.buf, nullptr);
    EXPECT_EQ(r.allocations, 3);
    EXPECT_EQ(r.length, 10000u);
    EXPECT_EQ(std::string(r.buf, r.length), text);
    EXPECT_EQ(r.buf[r.length], '\0');
    EXPECT_GE(malloc_usable_size(r.buf), 10001u);
    EXPECT_LT(malloc_usable_size(r.buf), 12288u);
    free(r.buf);
  }
  {
    Source src(Kind::kPipe, text);
    Read r = read_counting(src.fp(), 3);
    ASSERT_NE(r.buf, nullptr);
    EXPECT_EQ(r.length, 10000u);
    EXPECT_EQ(std::string(r.buf, r.length), text);
    EXPECT_GE(malloc_usable_size(r.buf), 12288u);
    free(r.buf);
  }
}

TEST(FreadFile, FromTheMiddleOfAFile) {
  const std::string text = fread_sources::sample_text(1000);
  Source src(Kind::kFile, text);
  ASSERT_EQ(fseeko(src.fp(), 300, SEEK_SET), 0);
  Read r = read_counting(src.fp());
  ASSERT_NE(r.buf, nullptr);
  EXPECT_EQ(r.allocations, 1);
  EXPECT_EQ(std::string(r.buf, r.length), text.substr(300));
  free(r.buf);
}

// At the end the rest is empty: the default 8192 bytes, then shrunk (kept
// whole when the shrink fails).
TEST(FreadFile, AtTheEndOfAFile) {
  Source src(Kind::kFile, "abc");
  ASSERT_EQ(fseeko(src.fp(), 0, SEEK_END), 0);
  Read r = read_counting(src.fp(), 2);
  ASSERT_NE(r.buf, nullptr);
  EXPECT_EQ(r.length, 0u);
  EXPECT_GE(malloc_usable_size(r.buf), 8192u);
  free(r.buf);
}

TEST(FreadFile, MemoryStream) {
  Source src(Kind::kMemory, "in memory");
  Read r = read_counting(src.fp());
  ASSERT_NE(r.buf, nullptr);
  EXPECT_STREQ(r.buf, "in memory");
  EXPECT_EQ(r.length, 9u);
  free(r.buf);
}

TEST(FreadFile, DirectoryGivesTheReadError) {
  FILE *fp = fopen("/tmp", "r");
  ASSERT_NE(fp, nullptr);
  size_t length = kUntouched;
  errno = 0;
  EXPECT_EQ(fread_file(fp, &length), nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(length, kUntouched);
  fclose(fp);
}

// Each allocation failing in turn, alone and from there on: the first two
// (allocate, grow) give null with ENOMEM and no length; the third (shrink)
// is not a failure.
TEST(FreadFile, AllocationFailureSweep) {
  const std::string text = fread_sources::sample_text(10000);
  long failures = 0;
  const long points = alloc_fail::sweep([&] {
    Source src(Kind::kPipe, text);
    size_t length = kUntouched;
    errno = 0;
    char *buf = fread_file(src.fp(), &length);
    if (buf == nullptr) {
      ++failures;
      EXPECT_TRUE(alloc_fail::injected());
      EXPECT_EQ(errno, ENOMEM);
      EXPECT_EQ(length, kUntouched);
    } else {
      EXPECT_EQ(std::string(buf, length), text);
      free(buf);
    }
  });
  EXPECT_EQ(points, 3);
  EXPECT_EQ(failures, 2 * 2);
}

TEST(ReadFile, WholeFileTextAndBinary) {
  const std::string text("line one\nline\0two\n", 18);
  TempFile f(text);
  for (auto read : {read_file, read_binary_file}) {
    size_t length = kUntouched;
    char *buf = read(f.path(), &length);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(std::string(buf, length), text);
    EXPECT_EQ(buf[length], '\0');
    free(buf);
  }
}

// A named pipe whose writer delivers its bytes in pieces: reads that come
// back short are not the end, and the buffer grows and shrinks as it does
// for a stream on a pipe.
TEST(ReadFile, PipeDeliveredInPieces) {
  const std::string text = fread_sources::sample_text(10000);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    for (size_t done = 0; done < text.size(); done += 1000) {
      EXPECT_EQ(write(fds[1], text.data() + done, 1000), 1000);
      usleep(1000);
    }
    close(fds[1]);
  });
  const std::string name = "/dev/fd/" + std::to_string(fds[0]);
  size_t length = kUntouched;
  char *buf = read_file(name.c_str(), &length);
  writer.join();
  close(fds[0]);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(std::string(buf, length), text);
  EXPECT_GE(malloc_usable_size(buf), 10001u);
  EXPECT_LT(malloc_usable_size(buf), 12288u);
  free(buf);
}

TEST(ReadFile, MissingFileGivesTheOpenError) {
  size_t length = kUntouched;
  errno = 0;
  EXPECT_EQ(read_file("/nonexistent/portkit-read-file", &length), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(length, kUntouched);
}

TEST(ReadFile, DirectoryGivesTheReadError) {
  size_t length = kUntouched;
  errno = 0;
  EXPECT_EQ(read_binary_file("/tmp", &length), nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(length, kUntouched);
}

// A close that fails after a good read: null with the close's errno, the
// buffer freed (the leak checker watches), and no length stored.
TEST(ReadFile, FailedCloseAfterAGoodRead) {
  TempFile f("contents");
  fail_close = true;
  size_t length = kUntouched;
  errno = 0;
  char *buf = read_file(f.path(), &length);
  fail_close = false;
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(length, kUntouched);
}

// A read error wins over a close error.
TEST(ReadFile, ReadErrorWinsOverCloseError) {
  fail_close = true;
  size_t length = kUntouched;
  errno = 0;
  char *buf = read_file("/tmp", &length);
  fail_close = false;
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(length, kUntouched);
}

TEST(ReadFile, AllocationFailureSweep) {
  TempFile f(fread_sources::sample_text(5000));
  const long runs = alloc_fail::sweep([&] {
    size_t length = kUntouched;
    errno = 0;
    char *buf = read_file(f.path(), &length);
    if (alloc_fail::injected()) {
      EXPECT_EQ(buf, nullptr);
      EXPECT_EQ(errno, ENOMEM);
      EXPECT_EQ(length, kUntouched);
    } else {
      EXPECT_EQ(length, 5000u);
    }
    free(buf);
  });
  EXPECT_EQ(runs, 1);
}

} // namespace
