// check-read: a read from the middle of a file returns what is left, and
// read fails with EBADF on descriptors that are not open.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "check.h"

int main() {
  constexpr char kFile[] = "check-read.tmp";

  int fd = open(kFile, O_WRONLY | O_CREAT, 0600);
  REQUIRE(fd >= 0);
  REQUIRE(write(fd, "Hello World", 11) == 11);
  REQUIRE(close(fd) == 0);

  char buffer[10];
  fd = open(kFile, O_RDONLY);
  REQUIRE(fd >= 0);
  REQUIRE(lseek(fd, 6, SEEK_SET) == 6);
  REQUIRE(read(fd, buffer, 10) == 5);
  REQUIRE(memcmp(buffer, "World", 5) == 0);
  REQUIRE(close(fd) == 0);

  errno = 0;
  REQUIRE(read(-1, buffer, 1) == -1);
  REQUIRE(errno == EBADF);
  errno = 0;
  REQUIRE(read(99, buffer, 1) == -1);
  REQUIRE(errno == EBADF);

  unlink(kFile);
  return 0;
}
