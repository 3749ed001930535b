// rpl_fcntl: pass-through of every command, and F_DUPFD_CLOEXEC both native
// and emulated. The platform's fcntl is replaced in this binary by one that
// can reject F_DUPFD_CLOEXEC (as an old kernel does) or fail a command;
// close can be made to report a failure of its own.
#include <portkit/fcntl.h>

#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "fd-safer-child.h"

namespace {

struct {
  bool reject_dupfd_cloexec = false;
  int fail_command = -1; // a command that fails with fail_errno
  int fail_errno = 0;
  int close_errno = 0;  // when set, close closes and then fails with it
  int native_calls = 0; // F_DUPFD_CLOEXEC requests that reached the kernel
} wrap;

} // namespace

// The name the C library's fcntl has for this program: with a 64-bit off_t
// its header binds fcntl to fcntl64, and so to this replacement.
#ifdef __USE_FILE_OFFSET64
constexpr const char *kFcntlName = "fcntl64";
#else
constexpr const char *kFcntlName = "fcntl";
#endif

extern "C" int fcntl(int fd, int command, ...) {
  va_list ap;
  va_start(ap, command);
  const long arg = va_arg(ap, long);
  va_end(ap);
  if (command == F_DUPFD_CLOEXEC) {
    ++wrap.native_calls;
    if (wrap.reject_dupfd_cloexec) {
      errno = EINVAL;
      return -1;
    }
  }
  if (command == wrap.fail_command) {
    errno = wrap.fail_errno;
    return -1;
  }
  // On to the C library's own, not straight to the kernel: it renumbers
  // the commands whose kernel numbers differ (ppc64's F_GETLK, which is
  // F_GETLK64 with a 64-bit off_t, is 5 to the kernel, not 12).
  using fcntl_fn = int (*)(int, int, ...);
  static const fcntl_fn real = reinterpret_cast<fcntl_fn>(dlsym(RTLD_NEXT, kFcntlName));
  if (real == nullptr) abort();
  return real(fd, command, arg);
}

extern "C" int close(int fd) {
  const long result = syscall(SYS_close, fd);
  if (result == 0 && wrap.close_errno != 0) {
    errno = wrap.close_errno;
    return -1;
  }
  return static_cast<int>(result);
}

namespace {

using fd_child::has_cloexec;
using fd_child::open_fds;

// A descriptor to duplicate, without close-on-exec.
int source_fd() { return open("/dev/null", O_RDONLY); }

TEST(RplFcntl, PassesOtherCommandsThrough) {
  EXPECT_CHILD([] {
    const int fd = source_fd();
    CHILD_REQUIRE(fd >= 0);
    CHILD_REQUIRE(rpl_fcntl(fd, F_SETFD, FD_CLOEXEC) == 0);
    CHILD_REQUIRE(rpl_fcntl(fd, F_GETFD) == FD_CLOEXEC);
    CHILD_REQUIRE((rpl_fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY);
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // A pointer argument arrives intact: the kernel fills in the record.
    CHILD_REQUIRE(rpl_fcntl(fd, F_GETLK, &lock) == 0);
    CHILD_REQUIRE(lock.l_type == F_UNLCK);
    // F_DUPFD is not intercepted: no close-on-exec, no F_DUPFD_CLOEXEC.
    const int dup = rpl_fcntl(fd, F_DUPFD, 40);
    CHILD_REQUIRE(dup >= 40);
    CHILD_REQUIRE(!has_cloexec(dup));
    CHILD_REQUIRE(wrap.native_calls == 0);
    errno = 0;
    CHILD_REQUIRE(rpl_fcntl(-1, F_GETFD) == -1);
    CHILD_REQUIRE(errno == EBADF);
  });
}

TEST(RplFcntl, NativeDupfdCloexec) {
  EXPECT_CHILD([] {
    const int fd = source_fd();
    for (int round = 1; round <= 2; ++round) {
      const int dup = rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20);
      CHILD_REQUIRE(dup >= 20);
      CHILD_REQUIRE(has_cloexec(dup));
      CHILD_REQUIRE(wrap.native_calls == round);
    }
  });
}

TEST(RplFcntl, EmulatedDupfdCloexecCarriesTheFlag) {
  EXPECT_CHILD([] {
    const int fd = source_fd();
    wrap.reject_dupfd_cloexec = true;
    const int dup = rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20);
    CHILD_REQUIRE(dup >= 20);
    CHILD_REQUIRE(has_cloexec(dup));
    CHILD_REQUIRE(wrap.native_calls == 1);
    // The rejection is remembered: later requests go straight to the
    // emulation.
    const int again = rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20);
    CHILD_REQUIRE(again > dup);
    CHILD_REQUIRE(has_cloexec(again));
    CHILD_REQUIRE(wrap.native_calls == 1);
  });
}

TEST(RplFcntl, WorkingCommandRejectedLaterSwitchesToEmulation) {
  EXPECT_CHILD([] {
    const int fd = source_fd();
    CHILD_REQUIRE(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20) >= 20);
    wrap.reject_dupfd_cloexec = true;
    CHILD_REQUIRE(has_cloexec(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20)));
    CHILD_REQUIRE(has_cloexec(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20)));
    CHILD_REQUIRE(wrap.native_calls == 2);
  });
}

// A failing F_GETFD or F_SETFD in the emulation: the new descriptor is
// closed, and the failing call's errno survives a close that fails too.
TEST(RplFcntl, EmulationFailureClosesTheNewDescriptor) {
  for (const int command : {F_GETFD, F_SETFD}) {
    SCOPED_TRACE(command);
    EXPECT_CHILD([command] {
      const int fd = source_fd();
      const auto before = open_fds();
      wrap.reject_dupfd_cloexec = true;
      wrap.fail_command = command;
      wrap.fail_errno = EIO;
      wrap.close_errno = EINTR;
      errno = 0;
      CHILD_REQUIRE(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20) == -1);
      CHILD_REQUIRE(errno == EIO);
      wrap.fail_command = -1;
      wrap.close_errno = 0;
      CHILD_REQUIRE(open_fds() == before);
    });
  }
}

// A target that F_DUPFD rejects as well proves nothing about the command:
// whatever was known before (nothing, or that it works) is kept, so the
// next request still tries it natively.
TEST(RplFcntl, TargetRejectedByDupfdLeavesCacheAlone) {
  for (const bool known_working : {false, true}) {
    SCOPED_TRACE(known_working);
    EXPECT_CHILD([known_working] {
      const int fd = source_fd();
      if (known_working) CHILD_REQUIRE(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20) >= 20);
      const int calls = wrap.native_calls;
      wrap.reject_dupfd_cloexec = true;
      const auto before = open_fds();
      errno = 0;
      CHILD_REQUIRE(rpl_fcntl(fd, F_DUPFD_CLOEXEC, -1) == -1);
      CHILD_REQUIRE(errno == EINVAL);
      CHILD_REQUIRE(open_fds() == before);
      CHILD_REQUIRE(wrap.native_calls == calls + 1);
      wrap.reject_dupfd_cloexec = false;
      const int dup = rpl_fcntl(fd, F_DUPFD_CLOEXEC, 20);
      CHILD_REQUIRE(dup >= 20 && has_cloexec(dup));
      CHILD_REQUIRE(wrap.native_calls == calls + 2);
    });
  }
}

// EBADF comes from a kernel that knows the command: it is returned as is
// and the command stays in use (a later request goes to it first).
TEST(RplFcntl, BadDescriptorCountsAsWorking) {
  EXPECT_CHILD([] {
    errno = 0;
    CHILD_REQUIRE(rpl_fcntl(-1, F_DUPFD_CLOEXEC, 3) == -1);
    CHILD_REQUIRE(errno == EBADF);
    CHILD_REQUIRE(wrap.native_calls == 1);
    errno = 0;
    CHILD_REQUIRE(rpl_fcntl(99, F_DUPFD_CLOEXEC, 3) == -1);
    CHILD_REQUIRE(errno == EBADF);
    CHILD_REQUIRE(wrap.native_calls == 2);
    const int fd = source_fd();
    CHILD_REQUIRE(has_cloexec(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 3)));
    CHILD_REQUIRE(wrap.native_calls == 3);
  });
}

TEST(RplFcntl, EmulationPassesDupfdErrorsThrough) {
  EXPECT_CHILD([] {
    wrap.reject_dupfd_cloexec = true;
    const int fd = source_fd();
    CHILD_REQUIRE(has_cloexec(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 3))); // now emulated
    errno = 0;
    CHILD_REQUIRE(rpl_fcntl(-1, F_DUPFD_CLOEXEC, 3) == -1);
    CHILD_REQUIRE(errno == EBADF);
    CHILD_REQUIRE(fd_child::no_free_above_2());
    const auto before = open_fds();
    errno = 0;
    CHILD_REQUIRE(rpl_fcntl(fd, F_DUPFD_CLOEXEC, 0) == -1);
    CHILD_REQUIRE(errno == EMFILE);
    CHILD_REQUIRE(open_fds() == before);
    CHILD_REQUIRE(wrap.native_calls == 1);
  });
}

} // namespace
