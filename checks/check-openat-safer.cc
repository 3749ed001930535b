// check-openat-safer: openat_safer's errors and results relative to a
// directory descriptor, with standard descriptors closed one after another.
#include <portkit/openat-safer.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "check.h"

namespace {

// Opens names through a directory descriptor and requires each successful result to be above 2,
// even while lower numbers are free. main creates a two-byte file, then runs the same calls with
// descriptors 0 to 2 open and again after closing each, without reopening any. Each round works
// first from inside the directory, then from its parent.
constexpr char kFile[] = "check-openat-safer.txt";

void open_calls(int dir) {
  errno = 0;
  REQUIRE(openat_safer(AT_FDCWD, "", O_RDONLY) == -1);
  REQUIRE(errno == ENOENT);
  errno = 0;
  REQUIRE(openat_safer(dir, "", O_RDONLY) == -1);
  REQUIRE(errno == ENOENT);
  errno = 0;
  REQUIRE(openat_safer(-1, ".", O_RDONLY) == -1);
  REQUIRE(errno == EBADF);
  errno = 0;
  REQUIRE(openat_safer(dir, "nonexist.ent/", O_CREAT, 0600) == -1);
  REQUIRE(errno == ENOTDIR || errno == EISDIR || errno == ENOENT || errno == EINVAL);
  errno = 0;
  // This literal is kFile plus a slash, so the two must change together.
  REQUIRE(openat_safer(dir, "check-openat-safer.txt/", O_RDONLY) == -1);
  REQUIRE(errno == ENOTDIR || errno == EISDIR || errno == EINVAL);

  // An absolute name needs no directory descriptor at all.
  const int null_fd = openat_safer(-1, "/dev/null", O_WRONLY);
  // A plain open returns the lowest free number, 0 once standard input is closed.
  REQUIRE(null_fd > 2);
  errno = 0;
  REQUIRE(openat_safer(null_fd, ".", O_RDONLY) == -1);
  REQUIRE(errno == ENOTDIR || errno == EBADF);
  REQUIRE(close(null_fd) == 0);

  const int fd = openat_safer(dir, kFile, O_RDONLY | O_NOFOLLOW);
  REQUIRE(fd > 2);
  char buffer[2];
  REQUIRE(read(fd, buffer, 2) == 2);
  REQUIRE(buffer[0] == 'h' && buffer[1] == 'i');
  REQUIRE(close(fd) == 0);
}

void pass(int dir) {
  REQUIRE(fchdir(dir) == 0);
  open_calls(dir);
  REQUIRE(chdir("..") == 0);
  open_calls(dir);
}

} // namespace

int main() {
  // Reports go to a copy of descriptor 2, which the scenario closes.
  if (check::open_myerr() == nullptr) return 2;

  const int dir = openat_safer(AT_FDCWD, ".", O_RDONLY);
  REQUIRE(dir > 2);
  // O_EXCL below fails on an existing file, so a leftover must go first; having none is fine.
  remove(kFile);
  const int fd = openat_safer(dir, kFile, O_CREAT | O_EXCL | O_WRONLY, 0600);
  REQUIRE(fd > 2);
  REQUIRE(write(fd, "hi", 2) == 2);
  REQUIRE(close(fd) == 0);

  pass(dir);
  for (int closing = 0; closing <= 2; ++closing) {
    REQUIRE(fchdir(dir) == 0);
    REQUIRE(close(closing) == 0);
    pass(dir);
  }

  // pass ends in the parent directory, while unlink resolves kFile from the current one.
  REQUIRE(fchdir(dir) == 0);
  REQUIRE(unlink(kFile) == 0);
  REQUIRE(close(dir) == 0);
  return 0;
}
