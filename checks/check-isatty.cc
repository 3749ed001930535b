// check-isatty: isatty answers 0 for descriptors that are not open and for
// a regular file, a pipe and /dev/null.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "check.h"

namespace {

constexpr char kFile[] = "check-isatty.txt";

void expect_not_open(int fd) {
  errno = 0;
  REQUIRE(isatty(fd) == 0);
  REQUIRE(errno == 0 || errno == EBADF);
}

void expect_no_tty(int fd) {
  REQUIRE(fd >= 0);
  REQUIRE(isatty(fd) == 0);
  REQUIRE(close(fd) == 0);
}

} // namespace

int main() {
  expect_not_open(-1);
  expect_not_open(99);

  const int out = open(kFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  REQUIRE(out >= 0);
  REQUIRE(write(out, "hello", 5) == 5);
  REQUIRE(close(out) == 0);

  expect_no_tty(open(kFile, O_RDONLY));

  int fds[2];
  REQUIRE(pipe(fds) == 0);
  REQUIRE(isatty(fds[0]) == 0);
  REQUIRE(isatty(fds[1]) == 0);
  REQUIRE(close(fds[0]) == 0);
  REQUIRE(close(fds[1]) == 0);

  expect_no_tty(open("/dev/null", O_RDONLY));

  REQUIRE(unlink(kFile) == 0);
  return 0;
}
