#include "read-file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/interface/errno-saver.h"

using portkit::errno_saver;

namespace {

constexpr size_t kDefaultSize = 8192;

// No object can exceed PTRDIFF_MAX bytes (the allocator refuses with
// ENOMEM), so that is where sizes saturate.
constexpr size_t kMaxSize = PTRDIFF_MAX;

// Room for the rest of a regular file from POS and the NUL, else the
// default.
size_t initial_size(int fd, off_t (*position)(void *), void *source) {
  const errno_saver keep; // probing is not a failure
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kDefaultSize;
  const off_t pos = position(source);
  if (pos < 0 || pos >= st.st_size) return kDefaultSize;
  const auto rest = static_cast<uintmax_t>(st.st_size - pos);
  return rest >= kMaxSize ? kMaxSize : static_cast<size_t>(rest) + 1;
}

// A stream, read with fread: its position and error indicator are the
// stream's.
struct stream_source {
  FILE *fp;
  int fd() const { return fileno(fp); }
  static off_t position(void *self) { return ftello(static_cast<stream_source *>(self)->fp); }
  size_t fill(char *buf, size_t want) { return fread(buf, 1, want, fp); }
  bool failed() const { return ferror(fp) != 0; }
};

// A descriptor just opened, read as fread reads it: until the request is
// met, the end of input, or an error, which is kept with its errno.
struct descriptor_source {
  int descriptor;
  bool error = false;
  int fd() const { return descriptor; }
  static off_t position(void *) { return 0; }
  size_t fill(char *buf, size_t want) {
    size_t got = 0;
    while (got < want) {
      const size_t chunk = want - got < SSIZE_MAX ? want - got : SSIZE_MAX;
      const ssize_t n = read(descriptor, buf + got, chunk);
      if (n <= 0) {
        error = n < 0;
        break;
      }
      got += static_cast<size_t>(n);
    }
    return got;
  }
  bool failed() const { return error; }
};

// The rest of SOURCE in one buffer, sized from the file when it is a
// regular one and grown by half otherwise; null with errno on failure.
template <class Source> char *read_all(Source &source, size_t *length) {
  size_t size = initial_size(source.fd(), Source::position, &source);
  char *buf = static_cast<char *>(malloc(size));
  // ENOMEM said here, not read from what malloc left: clang takes malloc
  // for a call that touches no memory of the program's, errno included,
  // and would hand on the errno from before it.
  if (buf == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }

  size_t used = 0;
  for (;;) {
    const size_t want = size - used;
    const size_t got = source.fill(buf + used, want);
    used += got;
    if (got < want) break;
    // Full: grow by half, saturating.
    if (size >= kMaxSize) {
      free(buf);
      errno = ENOMEM;
      return nullptr;
    }
    const size_t grown = size > kMaxSize - size / 2 ? kMaxSize : size + size / 2;
    char *moved = static_cast<char *>(realloc(buf, grown));
    if (moved == nullptr) {
      free(buf);
      errno = ENOMEM; // as above
      return nullptr;
    }
    buf = moved;
    size = grown;
  }

  if (source.failed()) {
    const errno_saver keep;
    free(buf);
    return nullptr;
  }
  if (used < size - 1) {
    if (char *fitted = static_cast<char *>(realloc(buf, used + 1))) buf = fitted;
  }
  buf[used] = '\0';
  *length = used;
  return buf;
}

// A named file through its descriptor alone: what a stream would add (its
// own buffer, a copy out of it, the seeks of a careful close) buys nothing
// when the whole file goes into one buffer. The descriptor is opened as
// fopen opens one for reading, and closing it is the close that fclose
// would make: the errors are the same.
char *read_named(const char *name, size_t *length) {
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return nullptr;
  descriptor_source source{fd};
  size_t len;
  char *contents = read_all(source, &len);
  int err = errno;
  if (close(fd) != 0) {
    if (contents != nullptr) {
      err = errno;
      free(contents);
    }
    errno = err;
    return nullptr;
  }
  if (contents == nullptr) {
    errno = err;
    return nullptr;
  }
  // Only now that nothing can fail any more.
  *length = len;
  return contents;
}

} // namespace

char *fread_file(FILE *stream, size_t *length) {
  stream_source source{stream};
  return read_all(source, length);
}

char *read_file(const char *name, size_t *length) { return read_named(name, length); }

// Binary and text are one on POSIX systems: mode "rb" opens as "r" does.
char *read_binary_file(const char *name, size_t *length) { return read_named(name, length); }
