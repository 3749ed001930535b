// careadlinkat with test allocators and link-reading functions; the
// allocating readers areadlink, areadlinkat and areadlink_with_size on real
// links. readlink is replaced in this binary by one that records the buffer
// sizes it is given (and can claim every buffer is full).
#include <portkit/allocator.h>
#include <portkit/areadlink-with-size.h>
#include <portkit/areadlink.h>
#include <portkit/areadlinkat.h>
#include <portkit/internal/links/readlink-growth.h>
#include <portkit/careadlinkat.h>

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "alloc-fail.h"

namespace {
std::vector<size_t> readlink_sizes;
bool readlink_always_full = false;
} // namespace

extern "C" ssize_t readlink(const char *name, char *buffer, size_t size) {
  readlink_sizes.push_back(size);
  if (readlink_always_full) return static_cast<ssize_t>(size); // claims, writes nothing
  return syscall(SYS_readlinkat, AT_FDCWD, name, buffer, size);
}

namespace {

// 2^62 and 2^63 on a 64-bit target: the quarter and the half of the sizes.
constexpr size_t k2p62 = SIZE_MAX / 4 + 1;
constexpr size_t k2p63 = SIZE_MAX / 2 + 1;

// An allocator that records what it is asked for. Blocks up to kRealLimit
// are real; larger ones (for the size-limit tests) are a small dummy block
// that nobody writes to. Its free clobbers errno, so the engine must put
// the errno it reports back.
class TestAllocator {
public:
  static constexpr size_t kRealLimit = size_t{1} << 20;

  std::vector<size_t> allocs, reallocs, exhausted;
  std::map<void *, size_t> live;
  long fail_nth = 0;            // the N-th allocate fails (0: none)
  size_t fail_above = SIZE_MAX; // allocate of more than this fails
  bool fail_realloc = false;

  allocator record(bool with_reallocate = true, bool with_exhaustion = true) {
    current = this;
    return {allocate, with_reallocate ? reallocate : nullptr, release,
            with_exhaustion ? on_exhaustion : nullptr};
  }

private:
  static inline TestAllocator *current = nullptr;
  static inline char dummy[64];

  static void *allocate(size_t size) {
    TestAllocator &a = *current;
    a.allocs.push_back(size);
    if (static_cast<long>(a.allocs.size()) == a.fail_nth || size > a.fail_above) return nullptr;
    void *p = size > kRealLimit ? static_cast<void *>(dummy + a.live.size() % 8) : malloc(size);
    a.live[p] = size;
    return p;
  }
  static void *reallocate(void *p, size_t size) {
    TestAllocator &a = *current;
    a.reallocs.push_back(size);
    if (a.fail_realloc) return nullptr;
    EXPECT_EQ(a.live.count(p), 1u);
    a.live.erase(p);
    void *q = realloc(p, size);
    a.live[q] = size;
    return q;
  }
  static void release(void *p) {
    TestAllocator &a = *current;
    EXPECT_EQ(a.live.count(p), 1u) << "freeing a block the allocator did not give";
    if (a.live[p] <= kRealLimit) free(p);
    a.live.erase(p);
    errno = EBADF;
  }
  static void on_exhaustion(size_t size) { current->exhausted.push_back(size); }
};

// A link-reading function serving one link of LENGTH bytes ("abc..."),
// with readlinkat's contract, counting calls.
struct FakeLink {
  static inline std::string contents;
  static inline int calls = 0;
  static inline int fail_call = 0; // this call fails with fail_errno
  static inline int fail_errno = 0;
  static inline bool erange = false; // short buffers give ERANGE, not truncation

  static void reset(size_t length) {
    contents.clear();
    for (size_t i = 0; i < length; ++i) contents += static_cast<char>('a' + i % 26);
    calls = fail_call = fail_errno = 0;
    erange = false;
  }
  static ssize_t read(int fd, const char *name, char *buf, size_t size) {
    EXPECT_EQ(fd, 42);
    EXPECT_STREQ(name, "link");
    if (++calls == fail_call) {
      errno = fail_errno;
      return -1;
    }
    if (erange && size <= contents.size()) {
      errno = ERANGE;
      return -1;
    }
    const size_t n = std::min(size, contents.size());
    memcpy(buf, contents.data(), n);
    return static_cast<ssize_t>(n);
  }
  // Every buffer is full, whatever its size; nothing is written. A count
  // beyond SSIZE_MAX cannot be returned: such a buffer gets ERANGE.
  static ssize_t full(int, const char *, char *, size_t size) {
    ++calls;
    if (size > SSIZE_MAX) {
      errno = ERANGE;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
};

char *read_fake(TestAllocator &a, char *buffer = nullptr, size_t size = 0) {
  const allocator rec = a.record();
  return careadlinkat(42, "link", buffer, size, &rec, FakeLink::read);
}

struct LengthCase {
  size_t length;
  int reads;
  std::vector<size_t> allocs, reallocs;
};

// With no buffer from the caller: a short link is read on the stack and
// copied into one block of its exact size; one that fills the stack buffer
// is read again into 2048, 4096 ... bytes and the result shrunk.
TEST(Careadlinkat, AllocationsByLength) {
  const LengthCase cases[] = {
      {0, 1, {1}, {}},
      {1, 1, {2}, {}},
      {1023, 1, {1024}, {}},
      {1024, 2, {2048}, {1025}},
      {1025, 2, {2048}, {1026}},
      {2047, 2, {2048}, {}}, // fits 2048 exactly with its NUL: no shrink
      {5000, 4, {2048, 4096, 8192}, {5001}},
  };
  for (const LengthCase &c : cases) {
    SCOPED_TRACE(c.length);
    FakeLink::reset(c.length);
    TestAllocator a;
    char *result = read_fake(a);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), FakeLink::contents);
    EXPECT_EQ(FakeLink::calls, c.reads);
    EXPECT_EQ(a.allocs, c.allocs);
    EXPECT_EQ(a.reallocs, c.reallocs);
    ASSERT_EQ(a.live.size(), 1u);
    EXPECT_EQ(a.live.begin()->first, result);
    EXPECT_EQ(a.live.begin()->second, c.length + 1);
    free(result);
  }
}

TEST(Careadlinkat, CallersBuffer) {
  char buffer[10];
  TestAllocator a;
  FakeLink::reset(9);
  char *result = read_fake(a, buffer, sizeof buffer);
  EXPECT_EQ(result, buffer);
  EXPECT_STREQ(buffer, "abcdefghi");
  EXPECT_TRUE(a.allocs.empty());

  // One byte more fills it: 20 bytes from the allocator, shrunk to 11; the
  // caller's buffer is not released.
  FakeLink::reset(10);
  result = read_fake(a, buffer, sizeof buffer);
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, buffer);
  EXPECT_STREQ(result, "abcdefghij");
  EXPECT_EQ(a.allocs, std::vector<size_t>{20});
  EXPECT_EQ(a.reallocs, std::vector<size_t>{11});
  EXPECT_EQ(a.live.size(), 1u);
  free(result);
}

TEST(Careadlinkat, WithoutShrinking) {
  for (const bool failing_realloc : {true, false}) {
    SCOPED_TRACE(failing_realloc);
    FakeLink::reset(1500);
    TestAllocator a;
    a.fail_realloc = failing_realloc;
    // A failing reallocate, or none at all: the 2048-byte block is the result.
    const allocator rec = a.record(/*with_reallocate=*/failing_realloc);
    char *result = careadlinkat(42, "link", nullptr, 0, &rec, FakeLink::read);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), FakeLink::contents);
    ASSERT_EQ(a.live.size(), 1u);
    EXPECT_EQ(a.live.begin()->first, result);
    EXPECT_EQ(a.live.begin()->second, 2048u);
    EXPECT_EQ(a.reallocs.size(), failing_realloc ? 1u : 0u);
    free(result);
  }
}

// Every allocation failing in turn, with and without on_exhaustion: NULL
// with ENOMEM, on_exhaustion told the failing size once, nothing left, the
// caller's buffer untouched.
TEST(Careadlinkat, AllocationFailureAtEachPoint) {
  for (const size_t length : {size_t{5}, size_t{1024}, size_t{5000}}) {
    for (const bool with_exhaustion : {true, false}) {
      for (long nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << length << " " << with_exhaustion << " " << nth);
        FakeLink::reset(length);
        TestAllocator a;
        a.fail_nth = nth;
        const allocator rec = a.record(true, with_exhaustion);
        errno = 0;
        char *result = careadlinkat(42, "link", nullptr, 0, &rec, FakeLink::read);
        if (static_cast<long>(a.allocs.size()) < nth) { // ran out of points
          ASSERT_NE(result, nullptr);
          free(result);
          EXPECT_GT(nth, 1);
          break;
        }
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(errno, ENOMEM);
        EXPECT_TRUE(a.live.empty());
        EXPECT_EQ(a.exhausted,
                  with_exhaustion ? std::vector<size_t>{a.allocs.back()} : std::vector<size_t>{});
      }
    }
  }
  // With the caller's buffer, the first growth is the only point.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  FakeLink::reset(4);
  TestAllocator a;
  a.fail_nth = 1;
  EXPECT_EQ(read_fake(a, buffer, sizeof buffer), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(a.exhausted, std::vector<size_t>{8});
}

// A reader that always fills the buffer: doubling up to 2^62, then 2^63,
// then ENAMETOOLONG, each buffer released before the next.
TEST(Careadlinkat, SizeLimitIsNameTooLong) {
  struct {
    size_t start, first, before_last;
  } const cases[] = {
      {0, 2048, k2p62},        // the stack buffer, then powers of two
      {3, 6, 3 * (k2p62 / 2)}, // past 2^62 but below 2^63: 2^63 next
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.start);
    char buffer[3];
    TestAllocator a;
    const allocator rec = a.record();
    FakeLink::reset(0);
    errno = 0;
    EXPECT_EQ(careadlinkat(42, "link", buffer, c.start, &rec, FakeLink::full), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(a.live.empty());
    EXPECT_TRUE(a.exhausted.empty());
    ASSERT_GE(a.allocs.size(), 2u);
    EXPECT_EQ(a.allocs.front(), c.first);
    EXPECT_EQ(a.allocs[a.allocs.size() - 2], c.before_last);
    EXPECT_EQ(a.allocs.back(), k2p63);
    for (size_t i = 1; i + 1 < a.allocs.size(); ++i) EXPECT_EQ(a.allocs[i], a.allocs[i - 1] * 2);
    EXPECT_EQ(FakeLink::calls, static_cast<int>(a.allocs.size()) + 1);
  }
}

// An allocator that refuses large blocks: ENOMEM and on_exhaustion with the
// first size it refused.
TEST(Careadlinkat, LargeAllocationRefused) {
  TestAllocator a;
  a.fail_above = size_t{1} << 20;
  const allocator rec = a.record();
  errno = 0;
  EXPECT_EQ(careadlinkat(42, "link", nullptr, 0, &rec, FakeLink::full), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(a.exhausted, std::vector<size_t>{size_t{1} << 21});
  EXPECT_TRUE(a.live.empty());
}

TEST(Careadlinkat, ErangeMeansTooSmall) {
  FakeLink::reset(3000);
  FakeLink::erange = true;
  TestAllocator a;
  char *result = read_fake(a);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result), FakeLink::contents);
  EXPECT_EQ(a.allocs, (std::vector<size_t>{2048, 4096}));
  free(result);
}

// Reading errors come back with their errno, though the allocator's free
// changes errno, and nothing is left allocated.
TEST(Careadlinkat, ReadErrorsPassThrough) {
  for (const int fail_call : {1, 2, 3}) {
    SCOPED_TRACE(fail_call);
    FakeLink::reset(5000);
    FakeLink::fail_call = fail_call;
    FakeLink::fail_errno = EIO;
    TestAllocator a;
    errno = 0;
    EXPECT_EQ(read_fake(a), nullptr);
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(a.live.empty());
    EXPECT_EQ(a.allocs.size(), static_cast<size_t>(fail_call - 1));
  }
  char buffer[8];
  FakeLink::reset(3);
  FakeLink::fail_call = 1;
  FakeLink::fail_errno = ENOENT;
  TestAllocator a;
  EXPECT_EQ(read_fake(a, buffer, sizeof buffer), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST(Careadlinkat, NullAllocatorIsTheStandardOne) {
  EXPECT_EQ(stdlib_allocator.allocate, &malloc);
  EXPECT_EQ(stdlib_allocator.reallocate, &realloc);
  EXPECT_EQ(stdlib_allocator.free, &free);
  EXPECT_EQ(stdlib_allocator.on_exhaustion, nullptr);
  FakeLink::reset(2000);
  alloc_fail::reset();
  char *result = careadlinkat(42, "link", nullptr, 0, nullptr, FakeLink::read);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result), FakeLink::contents);
  EXPECT_EQ(alloc_fail::count(), 2); // 2048, then the shrink
  free(result);
}

TEST(Careadlinkatcwd, OnlyTheCurrentDirectory) {
  char buf[8];
  errno = 0;
  EXPECT_EQ(careadlinkatcwd(AT_FDCWD, "/nonexistent/portkit", buf, sizeof buf), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_DEATH(careadlinkatcwd(3, "x", buf, sizeof buf), "");
}

TEST(ReadlinkGrowth, StepsToTheLimit) {
  using portkit::readlink_growth::next;
  EXPECT_EQ(next(1, 100), 2u);
  EXPECT_EQ(next(50, 100), 100u);
  EXPECT_EQ(next(51, 100), 100u);
  EXPECT_EQ(next(100, 100), 0u);
  constexpr size_t kSsizeMax = SSIZE_MAX;
  EXPECT_EQ(next(k2p62 - 1, kSsizeMax), 2 * (k2p62 - 1));
  EXPECT_EQ(next(k2p62, kSsizeMax), kSsizeMax);
  EXPECT_EQ(next(kSsizeMax, kSsizeMax), 0u);
  EXPECT_EQ(next(k2p62, k2p63), k2p63);
  EXPECT_EQ(next(k2p62 + 1, k2p63), k2p63);
  EXPECT_EQ(next(k2p63, k2p63), 0u);
}

// Real links in a scratch directory.
class RealLinks : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/portkit-readlink-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    readlink_sizes.clear();
    readlink_always_full = false;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  // Makes DIR/NAME a link to LENGTH bytes; returns its path.
  std::string make_link(const char *name, size_t length) {
    target_.assign(length, 'x');
    for (size_t i = 63; i < length; i += 64) target_[i] = '/';
    const std::string path = dir_ + "/" + name;
    EXPECT_EQ(symlink(target_.c_str(), path.c_str()), 0);
    return path;
  }
  std::string dir_, target_;
};

TEST_F(RealLinks, AreadlinkAndAreadlinkat) {
  const int dfd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dfd, 0);
  for (const size_t length : {1, 1023, 1024, 1025, 4095}) {
    SCOPED_TRACE(length);
    const std::string name = "l" + std::to_string(length);
    const std::string path = make_link(name.c_str(), length);
    char *a = areadlink(path.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(a), target_);
    free(a);
    char *b = areadlinkat(dfd, name.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b), target_);
    free(b);
  }
  errno = 0;
  EXPECT_EQ(areadlinkat(-1, "l1"), nullptr);
  EXPECT_EQ(errno, EBADF);
  errno = 0;
  EXPECT_EQ(areadlink(dir_.c_str()), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(areadlinkat(dfd, "missing"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  close(dfd);
}

TEST_F(RealLinks, AreadlinkAllocationFailure) {
  for (const size_t length : {10, 1500}) {
    char name[32];
    snprintf(name, sizeof name, "l%zu", length);
    const std::string path = make_link(name, length);
    const long points = alloc_fail::sweep([&] {
      errno = 0;
      char *result = areadlink(path.c_str());
      if (alloc_fail::injected()) {
        // A failed shrink is no failure: the larger block is the result.
        if (result != nullptr) {
          EXPECT_EQ(std::string(result), target_);
          free(result);
        } else {
          EXPECT_EQ(errno, ENOMEM);
        }
      } else {
        ASSERT_NE(result, nullptr);
        free(result);
      }
    });
    EXPECT_EQ(points, length < 1024 ? 1 : 2);
  }
}

struct HintCase {
  size_t hint;
  std::vector<size_t> sizes; // the buffer sizes readlink is given
};

// The buffer starts at the hint + 1 (at most 1025) and doubles; readlink
// always gets the buffer's size, not the hint.
TEST_F(RealLinks, AreadlinkWithSizeHints) {
  const std::string path = make_link("ten", 10);
  const HintCase cases[] = {
      {0, {1, 2, 4, 8, 16}}, {10, {11}},        {5, {6, 12}},       {9, {10, 20}},
      {1024, {1025}},        {1000000, {1025}}, {SIZE_MAX, {1025}},
  };
  for (const HintCase &c : cases) {
    SCOPED_TRACE(c.hint);
    readlink_sizes.clear();
    char *result = areadlink_with_size(path.c_str(), c.hint);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), target_);
    EXPECT_EQ(readlink_sizes, c.sizes);
    free(result);
  }
  const std::string long_path = make_link("long", 3000);
  readlink_sizes.clear();
  char *result = areadlink_with_size(long_path.c_str(), 1000000);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result), target_);
  EXPECT_EQ(readlink_sizes, (std::vector<size_t>{1025, 2050, 4100}));
  free(result);
}

TEST_F(RealLinks, AreadlinkWithSizeErrors) {
  errno = 0;
  EXPECT_EQ(areadlink_with_size((dir_ + "/missing").c_str(), 10), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(areadlink_with_size(dir_.c_str(), 0), nullptr);
  EXPECT_EQ(errno, EINVAL);

  // malloc failing at each round: its ENOMEM, nothing left.
  const std::string path = make_link("ten", 10);
  const long points = alloc_fail::sweep([&] {
    errno = 0;
    char *result = areadlink_with_size(path.c_str(), 0);
    if (alloc_fail::injected()) {
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(errno, ENOMEM);
    } else {
      free(result);
    }
  });
  EXPECT_EQ(points, 5);

  // A link that never fits: the buffer keeps doubling, each one released,
  // until malloc refuses.
  readlink_always_full = true;
  readlink_sizes.clear();
  {
    alloc_fail::scope fail(20);
    errno = 0;
    EXPECT_EQ(areadlink_with_size(path.c_str(), 0), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  readlink_always_full = false;
  ASSERT_EQ(readlink_sizes.size(), 19u);
  EXPECT_EQ(readlink_sizes.back(), size_t{1} << 18);
}

} // namespace
