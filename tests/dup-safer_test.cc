// dup_safer and fd_safer: results above 2 whatever is closed, what happens
// to the descriptor passed in, and errno on the failure paths.
#include <portkit/dup-safer.h>
#include <portkit/fd-safer.h>

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "fd-safer-child.h"

namespace {
int close_errno = 0; // when set, close closes and then fails with it
}

extern "C" int close(int fd) {
  const long result = syscall(SYS_close, fd);
  if (result == 0 && close_errno != 0) {
    errno = close_errno;
    return -1;
  }
  return static_cast<int>(result);
}

namespace {

using fd_child::has_cloexec;
using fd_child::is_open;
using fd_child::open_fds;

TEST(DupSafer, StaysAboveTwoWithStandardDescriptorsClosed) {
  EXPECT_CHILD([] {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    CHILD_REQUIRE(fd > 2);
    for (int n = 0; n <= 2; ++n) CHILD_REQUIRE(close(n) == 0);
    const int dup = dup_safer(fd);
    CHILD_REQUIRE(dup > 2);
    CHILD_REQUIRE(!has_cloexec(dup)); // a plain duplicate, as F_DUPFD gives
    for (int n = 0; n <= 2; ++n) CHILD_REQUIRE(!is_open(n));
  });
}

TEST(DupSafer, LeavesAStandardDescriptorOpen) {
  EXPECT_CHILD([] {
    for (int n = 0; n <= 2; ++n) {
      const int dup = dup_safer(n);
      CHILD_REQUIRE(dup > 2);
      CHILD_REQUIRE(is_open(n));
      CHILD_REQUIRE(close(dup) == 0);
    }
  });
}

TEST(DupSafer, Failures) {
  EXPECT_CHILD([] {
    errno = 0;
    CHILD_REQUIRE(dup_safer(-1) == -1);
    CHILD_REQUIRE(errno == EBADF);
    errno = 0;
    CHILD_REQUIRE(dup_safer(200) == -1);
    CHILD_REQUIRE(errno == EBADF);
    CHILD_REQUIRE(fd_child::no_free_above_2());
    errno = 0;
    CHILD_REQUIRE(dup_safer(0) == -1);
    CHILD_REQUIRE(errno == EINVAL); // the minimum 3 is beyond the limit
  });
}

TEST(FdSafer, LeavesOtherDescriptorsAndErrnoAlone) {
  for (const int fd : {-1, 7, 3, 1000}) {
    errno = 4242;
    EXPECT_EQ(fd_safer(fd), fd); // 7 and 1000 are not even open: no call made
    EXPECT_EQ(errno, 4242);
  }
}

TEST(FdSafer, MovesAndClosesAStandardDescriptor) {
  for (const bool cloexec : {false, true}) {
    SCOPED_TRACE(cloexec);
    EXPECT_CHILD([cloexec] {
      for (int n = 0; n <= 2; ++n) {
        CHILD_REQUIRE(close(n) == 0);
        CHILD_REQUIRE(open("/dev/null", O_RDONLY | (cloexec ? O_CLOEXEC : 0)) == n);
        const auto before = open_fds();
        const int moved = fd_safer(n);
        CHILD_REQUIRE(moved > 2);
        CHILD_REQUIRE(!is_open(n));
        CHILD_REQUIRE(has_cloexec(moved) == cloexec); // a move keeps the flag
        auto expected = before;
        expected.reset(static_cast<size_t>(n));
        expected.set(static_cast<size_t>(moved));
        CHILD_REQUIRE(open_fds() == expected);
        CHILD_REQUIRE(close(moved) == 0);
        CHILD_REQUIRE(open("/dev/null", O_RDWR) == n); // put it back for the next
      }
    });
  }
}

// When no descriptor from 3 up is free the one passed in is closed all the
// same, and the duplication's errno beats that of a close that fails.
TEST(FdSafer, FailedMoveClosesAndKeepsErrno) {
  EXPECT_CHILD([] {
    CHILD_REQUIRE(fd_child::no_free_above_2());
    const auto before = open_fds();
    close_errno = EINTR;
    errno = 0;
    CHILD_REQUIRE(fd_safer(1) == -1);
    CHILD_REQUIRE(errno == EINVAL);
    close_errno = 0;
    auto expected = before;
    expected.reset(1);
    CHILD_REQUIRE(open_fds() == expected);
  });
}

} // namespace
