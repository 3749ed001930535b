/*
 * Fetches the optional mode, calls openat and passes its result through fd_safer.
 */
#include "openat-safer.h"

#include <stdarg.h>

#include "fcntl.h"
#include "fd-safer.h"
#include "internal/safe-fd/safe-fd.h"

int openat_safer(int dirfd, const char *file, int flags, ...) {
  int mode = 0;
  // Reading an argument the caller did not pass would be undefined behaviour.
  if (portkit::safe_fd::open_takes_mode(flags)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, int);
    va_end(ap);
  }
  return fd_safer(openat(dirfd, file, flags, mode));
}
