#include "freopen-safer.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "internal/safe-fd/safe-fd.h"

namespace {

// Occupies the closed standard descriptor FD with "/dev/null". True when FD
// is now open; otherwise nothing is left open and errno says why.
bool protect_fd(int fd) {
  const int value = open("/dev/null", O_RDONLY);
  if (value == fd) return true;
  if (value >= 0) {
    close(value);
    errno = EBADF; // FD was not free after all, or not the lowest free one
  }
  return false;
}

// dup2(n, n) returns n exactly when n is open.
bool is_closed(int fd) { return dup2(fd, fd) != fd; }

} // namespace

FILE *freopen_safer(const char *name, const char *mode, FILE *stream) {
  bool marked[3] = {false, false, false};
  // Only the standard descriptors below the stream's own can capture it.
  const int fd = fileno(stream);
  switch (fd) {
  case 0: break;
  case 1: marked[0] = is_closed(0); break;
  case 2:
    marked[1] = is_closed(1);
    marked[0] = is_closed(0);
    break;
  default:
    marked[2] = is_closed(2);
    marked[1] = is_closed(1);
    marked[0] = is_closed(0);
    break;
  }

  bool protected_all = true;
  for (int n = 0; n <= 2 && protected_all; ++n)
    if (marked[n]) protected_all = protect_fd(n);

  FILE *result = protected_all ? freopen(name, mode, stream) : nullptr;

  const int saved = errno;
  // Descriptors never reached above are still closed: closing them again
  // fails harmlessly.
  for (int n = 2; n >= 0; --n)
    if (marked[n]) close(n);
  if (result == nullptr) errno = saved;
  return result;
}
