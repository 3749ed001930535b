#include "read-file.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "internal/errno-saver.h"
#include "fclose.h"

using portkit::errno_saver;

namespace {

constexpr size_t kDefaultSize = 8192;

// Room for the rest of a regular file and the NUL, else the default.
size_t initial_size(FILE *stream) {
  const errno_saver keep; // probing is not a failure
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return kDefaultSize;
  const off_t pos = ftello(stream);
  if (pos < 0 || pos >= st.st_size) return kDefaultSize;
  return static_cast<size_t>(st.st_size - pos) + 1;
}

char *read_named(const char *name, const char *mode, size_t *length) {
  FILE *fp = fopen(name, mode);
  if (fp == nullptr) return nullptr;
  size_t len;
  char *contents = fread_file(fp, &len);
  int err = errno;
  if (rpl_fclose(fp) != 0) {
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
  size_t size = initial_size(stream);
  char *buf = static_cast<char *>(malloc(size));
  if (buf == nullptr) return nullptr;

  size_t used = 0;
  for (;;) {
    const size_t want = size - used;
    const size_t got = fread(buf + used, 1, want, stream);
    used += got;
    if (got < want) break;
    // Full: grow by half, saturating. No object can exceed PTRDIFF_MAX
    // bytes (the allocator refuses with ENOMEM), so that is where the
    // size saturates.
    constexpr size_t kMaxSize = PTRDIFF_MAX;
    if (size >= kMaxSize) {
      free(buf);
      errno = ENOMEM;
      return nullptr;
    }
    const size_t grown = size > kMaxSize - size / 2 ? kMaxSize : size + size / 2;
    char *moved = static_cast<char *>(realloc(buf, grown));
    if (moved == nullptr) {
      const errno_saver keep;
      free(buf);
      return nullptr;
    }
    buf = moved;
    size = grown;
  }

  if (ferror(stream)) {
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

char *read_file(const char *name, size_t *length) { return read_named(name, "r", length); }

char *read_binary_file(const char *name, size_t *length) { return read_named(name, "rb", length); }
