// The part that check-fsync and check-fdatasync share: SYNC on the standard
// descriptors, on descriptors that are not open, and on a fresh file.
#ifndef PORTKIT_CHECKS_SYNC_CALLS_H
#define PORTKIT_CHECKS_SYNC_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "check.h"

namespace sync_calls {

// Returns the open descriptor of FILE after "hello" has been written and
// synced through it; the caller closes it.
inline int check(int (*sync)(int), const char *file) {
  // Standard input and output are whatever the driver gave (a terminal,
  // a pipe, /dev/null): those may refuse, but only with these.
  for (int fd = 0; fd <= 1; ++fd) {
    errno = 0;
    if (sync(fd) != 0)
      REQUIRE(errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF || errno == EIO);
  }

  errno = 0;
  REQUIRE(sync(-1) == -1);
  REQUIRE(errno == EBADF);
  errno = 0;
  REQUIRE(sync(99) == -1);
  REQUIRE(errno == EBADF);

  const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  REQUIRE(fd >= 0);
  REQUIRE(write(fd, "hello", 5) == 5);
  REQUIRE(sync(fd) == 0);
  return fd;
}

} // namespace sync_calls

#endif
