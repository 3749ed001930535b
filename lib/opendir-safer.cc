#include "opendir-safer.h"

#include <errno.h>
#include <unistd.h>

#include "safe-fd-impl.h"

DIR *opendir_safer(const char *name) {
  DIR *dp = opendir(name);
  if (dp == nullptr) return nullptr;

  const int fd = dirfd(dp);
  if (!portkit::safe_fd::is_std_fd(fd)) return dp;

  DIR *result = nullptr;
  int saved;
  const int moved = portkit::safe_fd::dup_safer_like(fd);
  if (moved < 0) {
    saved = errno;
  } else {
    result = fdopendir(moved);
    saved = errno;
    if (result == nullptr) close(moved);
  }
  closedir(dp);
  errno = saved;
  return result;
}
