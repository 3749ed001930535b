/*
 * Reads the link into a malloc'd buffer and, while the contents fill it, frees it and retries with
 * a larger one, so the text returned comes from a single readlink call.
 */
#include "areadlink-with-size.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include "internal/interface/errno-saver.h"
#include "internal/links/readlink-growth.h"

namespace {
constexpr size_t kFirstBound = 1025;
constexpr size_t kMaxSize = SSIZE_MAX;
} // namespace

char *areadlink_with_size(const char *name, size_t size) {
  // One byte more than the hint, for the NUL: 10 gives 11. Comparing first keeps a hint of
  // SIZE_MAX from wrapping to 0.
  size_t buf_size = size < kFirstBound ? size + 1 : kFirstBound;
  for (;;) {
    char *buf = static_cast<char *>(malloc(buf_size));
    if (buf == nullptr) return nullptr;
    // The buffer's own size, never the hint: the hint may be 0 or far
    // larger than what was allocated.
    const ssize_t n = readlink(name, buf, buf_size);
    // ERANGE is taken as a buffer too small and goes on to the growth step.
    if (n < 0 && errno != ERANGE) {
      const portkit::errno_saver keep;
      free(buf);
      return nullptr;
    }
    // A count equal to buf_size may mean truncated contents, and leaves no room for the NUL.
    if (n >= 0 && static_cast<size_t>(n) < buf_size) {
      buf[n] = '\0';
      return buf;
    }
    free(buf);
    buf_size = portkit::readlink_growth::next(buf_size, kMaxSize);
    if (buf_size == 0) {
      errno = ENOMEM;
      return nullptr;
    }
  }
}
