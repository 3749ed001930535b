#include "fadvise.h"

#include <errno.h>

#include "internal/interface/errno-saver.h"

using portkit::errno_saver;

void fdadvise(int fd, off_t offset, off_t len, int advice) {
  // A hint that cannot be taken is simply dropped.
  errno_saver keep;
  const int ignored = posix_fadvise(fd, offset, len, advice);
  (void)ignored;
}

void fadvise(FILE *stream, int advice) {
  if (stream == nullptr) return;
  // Advice leaves no trace: fileno on a stream without a descriptor sets
  // errno, and the caller's value is put back.
  errno_saver keep;
  const int fd = fileno(stream);
  if (fd >= 0) fdadvise(fd, 0, 0, advice);
}
