#include "fadvise.h"

#include <errno.h>

namespace {

// Advice leaves no trace: whatever a call below does to errno (fileno on a
// stream without a descriptor sets it) the caller's value is put back.
class errno_saver {
public:
  errno_saver() : saved_(errno) {}
  ~errno_saver() { errno = saved_; }
  errno_saver(const errno_saver &) = delete;
  errno_saver &operator=(const errno_saver &) = delete;

private:
  int saved_;
};

} // namespace

void fdadvise(int fd, off_t offset, off_t len, int advice) {
  // A hint that cannot be taken is simply dropped.
  errno_saver keep;
  const int ignored = posix_fadvise(fd, offset, len, advice);
  (void)ignored;
}

void fadvise(FILE *stream, int advice) {
  if (stream == nullptr) return;
  errno_saver keep;
  const int fd = fileno(stream);
  if (fd >= 0) fdadvise(fd, 0, 0, advice);
}
