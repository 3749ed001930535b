// open_safer and openat_safer: results above 2 with any standard descriptor
// closed, the mode argument, close-on-exec and errno. open and openat are
// replaced in this binary by versions that record the mode they were given.
#include <portkit/open-safer.h>
#include <portkit/openat-safer.h>

#include <errno.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "fd-safer-child.h"

namespace {
int last_mode = -1;
}

extern "C" int openat(int dirfd, const char *file, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  last_mode = va_arg(ap, int);
  va_end(ap);
  return static_cast<int>(syscall(SYS_openat, dirfd, file, flags, last_mode));
}

extern "C" int open(const char *file, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const int mode = va_arg(ap, int);
  va_end(ap);
  return openat(AT_FDCWD, file, flags, mode);
}

namespace {

using fd_child::has_cloexec;
using fd_child::is_open;
using fd_child::open_fds;

// A scratch directory for the test, removed with what is in it.
class ScratchDir {
public:
  ScratchDir() {
    char tmpl[] = "/tmp/portkit-open-safer-XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    path_ = tmpl;
  }
  ~ScratchDir() {
    const std::string command = "rm -rf '" + path_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  std::string operator/(const char *name) const { return path_ + "/" + name; }
  const char *path() const { return path_.c_str(); }

private:
  std::string path_;
};

// Both functions behind one signature, relative names resolved in DIR.
using opener = int (*)(int dir, const char *name, int flags, int mode);
int via_open(int, const char *name, int flags, int mode) { return open_safer(name, flags, mode); }
int via_openat(int dir, const char *name, int flags, int mode) {
  return openat_safer(dir, name, flags, mode);
}

class OpenSafer : public testing::TestWithParam<opener> {};

TEST_P(OpenSafer, NeverReturnsAClosedStandardDescriptor) {
  const opener open_fn = GetParam();
  for (int closed = 0; closed <= 2; ++closed) {
    SCOPED_TRACE(closed);
    for (const int cloexec : {0, O_CLOEXEC}) {
      EXPECT_CHILD([=] {
        CHILD_REQUIRE(close(closed) == 0);
        const auto before = open_fds();
        const int fd = open_fn(AT_FDCWD, "/dev/null", O_RDONLY | cloexec, 0);
        CHILD_REQUIRE(fd > 2);
        CHILD_REQUIRE(!is_open(closed));
        CHILD_REQUIRE(has_cloexec(fd) == (cloexec != 0));
        auto expected = before;
        expected.set(static_cast<size_t>(fd));
        CHILD_REQUIRE(open_fds() == expected);
      });
    }
  }
}

TEST_P(OpenSafer, ModeIsReadOnlyWhenAFileIsCreated) {
  ScratchDir dir;
  const opener open_fn = GetParam();
  const int dfd = open(dir.path(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dfd, 0);
  const std::string file = dir / "file";
  const char *name = open_fn == via_open ? file.c_str() : "file";

  last_mode = -1;
  int fd = open_fn(dfd, name, O_WRONLY | O_CREAT, 0640);
  ASSERT_GT(fd, 2);
  EXPECT_EQ(last_mode, 0640);
  close(fd);

  // Whatever follows the flags is not a mode without O_CREAT or O_TMPFILE;
  // O_DIRECTORY shares a bit with O_TMPFILE and still takes none.
  for (const int flags : {O_RDONLY, O_RDWR | O_APPEND}) {
    last_mode = -1;
    fd = open_fn(dfd, name, flags, 0777);
    ASSERT_GT(fd, 2);
    EXPECT_EQ(last_mode, 0);
    close(fd);
  }
  last_mode = -1;
  fd = open_fn(dfd, open_fn == via_open ? dir.path() : ".", O_RDONLY | O_DIRECTORY, 0777);
  ASSERT_GT(fd, 2);
  EXPECT_EQ(last_mode, 0);
  close(fd);
  close(dfd);
}

// An O_TMPFILE file is created with the mode given, not with 000.
TEST_P(OpenSafer, TmpfileTakesTheMode) {
  ScratchDir dir;
  const opener open_fn = GetParam();
  const int dfd = open(dir.path(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dfd, 0);
  const mode_t old_mask = umask(022);
  last_mode = -1;
  const int fd = open_fn(dfd, open_fn == via_open ? dir.path() : ".", O_TMPFILE | O_RDWR, 0640);
  umask(old_mask);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    close(dfd);
    GTEST_SKIP() << "no O_TMPFILE on this file system";
  }
  ASSERT_GT(fd, 2);
  EXPECT_EQ(last_mode, 0640);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  close(fd);
  close(dfd);
}

TEST_P(OpenSafer, FailuresKeepErrno) {
  const opener open_fn = GetParam();
  EXPECT_CHILD([open_fn] {
    CHILD_REQUIRE(close(0) == 0);
    errno = 0;
    CHILD_REQUIRE(open_fn(AT_FDCWD, "/nonexistent/portkit", O_RDONLY, 0) == -1);
    CHILD_REQUIRE(errno == ENOENT);
    CHILD_REQUIRE(!is_open(0));
    // The open lands on 0 and cannot be moved: nothing stays open.
    CHILD_REQUIRE(fd_child::no_free_above_2());
    const auto before = open_fds();
    errno = 0;
    CHILD_REQUIRE(open_fn(AT_FDCWD, "/dev/null", O_RDONLY, 0) == -1);
    CHILD_REQUIRE(errno == EINVAL);
    CHILD_REQUIRE(open_fds() == before);
  });
}

INSTANTIATE_TEST_SUITE_P(Both, OpenSafer, testing::Values(via_open, via_openat),
                         [](const auto &info) {
                           return std::string(info.param == via_open ? "open" : "openat");
                         });

TEST(OpenatSafer, RelativeToTheDirectory) {
  ScratchDir dir;
  const int dfd = open(dir.path(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dfd, 0);
  const int fd = openat_safer(dfd, "made", O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GT(fd, 2);
  close(fd);
  EXPECT_EQ(access((dir / "made").c_str(), F_OK), 0);
  errno = 0;
  EXPECT_EQ(openat_safer(-1, "made", O_RDONLY), -1);
  EXPECT_EQ(errno, EBADF);
  close(dfd);
}

} // namespace
