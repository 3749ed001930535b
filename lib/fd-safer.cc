/*
 * Swaps a standard descriptor for a higher duplicate; others pass through.
 */
#include "fd-safer.h"

#include <unistd.h>

#include "internal/interface/errno-saver.h"
#include "internal/safe-fd/safe-fd.h"

int fd_safer(int fd) {
  if (!portkit::safe_fd::is_std_fd(fd)) return fd;
  const int moved = portkit::safe_fd::dup_safer_like(fd);
  // Keeps close from overwriting a failed duplication's errno.
  portkit::errno_saver keep;
  close(fd);
  return moved;
}
