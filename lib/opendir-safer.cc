/*
 * Opens a directory stream, rebuilding it on a duplicate when its descriptor is a standard one.
 */
#include "opendir-safer.h"

#include <errno.h>
#include <unistd.h>

#include "internal/interface/errno-saver.h"
#include "internal/safe-fd/safe-fd.h"

DIR *opendir_safer(const char *name) {
  DIR *dp = opendir(name);
  if (dp == nullptr) return nullptr;

  const int fd = dirfd(dp);
  if (!portkit::safe_fd::is_std_fd(fd)) return dp;

  DIR *result = nullptr;
  const int moved = portkit::safe_fd::dup_safer_like(fd);
  if (moved >= 0) result = fdopendir(moved);
  const portkit::errno_saver keep; // the failing step's errno, not the clean-up's
  // After success the new stream owns moved; only a failed fdopendir leaves it to close here.
  if (moved >= 0 && result == nullptr) close(moved);
  closedir(dp);
  return result;
}
