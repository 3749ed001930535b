#include "careadlinkat.h"

#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "internal/interface/errno-saver.h"
#include "internal/links/readlink-growth.h"

namespace {

// No link can be longer than the largest count readlink can return.
constexpr size_t kMaxSize = static_cast<size_t>(SSIZE_MAX) + 1;

// Short links, the common case, are read on the stack and then copied into
// one allocation of their exact size.
constexpr size_t kStackSize = 1024;

using reader = ssize_t (*)(int, const char *, char *, size_t);

// The reading loop. BUFFER is never released; when SCRATCH is set it is
// careadlinkat's own stack buffer, whose contents must be copied out. (Kept
// out of line so the compiler does not mistake returning the caller's
// buffer for returning the stack one.)
[[gnu::noinline]] char *read_into(int fd, const char *name, char *buffer, size_t buffer_size,
                                  bool scratch, const struct allocator *alloc, reader read_link) {
  // BUF is BUFFER or a block from ALLOC.
  char *buf = buffer;
  size_t buf_size = buffer_size;
  size_t failed_size;
  for (;;) {
    const ssize_t n = read_link(fd, name, buf, buf_size);
    if (n < 0 && errno != ERANGE) {
      if (buf != buffer) {
        const portkit::errno_saver keep;
        alloc->free(buf);
      }
      return nullptr;
    }
    if (n >= 0 && static_cast<size_t>(n) < buf_size) {
      const size_t len = static_cast<size_t>(n);
      buf[len] = '\0';
      if (buf == buffer && scratch) {
        char *result = static_cast<char *>(alloc->allocate(len + 1));
        if (result == nullptr) {
          failed_size = len + 1;
          break;
        }
        return static_cast<char *>(memcpy(result, buf, len + 1));
      }
      if (len + 1 < buf_size && buf != buffer && alloc->reallocate != nullptr) {
        char *shrunk = static_cast<char *>(alloc->reallocate(buf, len + 1));
        if (shrunk != nullptr) buf = shrunk;
      }
      return buf;
    }

    // The contents filled the buffer and may be longer: read again, from
    // the start, into a larger one.
    if (buf != buffer) alloc->free(buf);
    buf_size = portkit::readlink_growth::next(buf_size, kMaxSize);
    if (buf_size == 0) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    buf = static_cast<char *>(alloc->allocate(buf_size));
    if (buf == nullptr) {
      failed_size = buf_size;
      break;
    }
  }

  if (alloc->on_exhaustion != nullptr) alloc->on_exhaustion(failed_size);
  errno = ENOMEM;
  return nullptr;
}

} // namespace

char *careadlinkat(int fd, const char *name, char *buffer, size_t buffer_size,
                   const struct allocator *alloc, reader read_link) {
  if (alloc == nullptr) alloc = &stdlib_allocator;
  if (buffer_size != 0) return read_into(fd, name, buffer, buffer_size, false, alloc, read_link);
  char stack_buf[kStackSize];
  return read_into(fd, name, stack_buf, sizeof stack_buf, true, alloc, read_link);
}

ssize_t careadlinkatcwd(int fd, const char *name, char *buffer, size_t size) {
  if (fd != AT_FDCWD) abort(); // a caller error: only the current directory is served
  return readlink(name, buffer, size);
}
