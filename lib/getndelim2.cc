#include "getndelim2.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "freadptr.h"
#include "freadseek.h"
#include "memchr2.h"
#include "internal/saturating.h"
#include "internal/stream-fields.h"

namespace {

constexpr size_t kFirstSize = 64;
// Sizes are capped at OFFSET + 2^63, so the count returned fits ssize_t.
constexpr size_t kMaxStored = static_cast<size_t>(SSIZE_MAX) + 1;

// The size to grow a buffer of SIZE to, USED bytes of it taken, so that NEED
// more fit; 0 when it cannot grow at all.
size_t grown_size(size_t size, size_t used, size_t need, size_t offset, size_t nmax) {
  size_t grown = size < kFirstSize ? size + kFirstSize : size * 2; // may wrap
  if (grown >= used && grown - used < need) grown = used + need;   // may wrap
  if (grown > nmax || grown <= size) grown = nmax;
  if (grown - offset > static_cast<size_t>(SSIZE_MAX)) {
    const size_t cap = portkit::add_sat(offset, kMaxStored);
    if (size >= cap) return 0;
    grown = cap;
  }
  return grown;
}

} // namespace

ssize_t getndelim2(char **lineptr, size_t *linesize, size_t offset, size_t nmax, int delim1,
                   int delim2, FILE *stream) {
  char *buf = *lineptr;
  size_t size = *linesize;
  if (buf == nullptr) {
    size = nmax < kFirstSize ? nmax : kFirstSize;
    buf = static_cast<char *>(malloc(size));
    if (buf == nullptr) return -1;
  }
  // Whatever happens from here on, the caller gets the buffer back.
  auto report = [&](ssize_t result) {
    *lineptr = buf;
    *linesize = size;
    return result;
  };

  if (size < offset || (size == offset && nmax <= size)) return report(-1);

  // One delimiter may come in either position; EOF in both means none.
  if (delim1 == EOF)
    delim1 = delim2;
  else if (delim2 == EOF)
    delim2 = delim1;
  if (delim1 != EOF) {
    delim1 = static_cast<unsigned char>(delim1);
    delim2 = static_cast<unsigned char>(delim2);
  }

  size_t used = offset; // the write position
  for (bool found = false; !found;) {
    size_t run, n;
    bool buffered = true;
    const char *bytes = freadptr(stream, &n);
    char one;
    if (bytes != nullptr) {
      run = n;
      if (delim1 != EOF) {
        // One delimiter (the usual line reader) goes straight to memchr.
        const void *hit =
            delim1 == delim2 ? memchr(bytes, delim1, n) : memchr2(bytes, delim1, delim2, n);
        if (hit != nullptr) {
          run = static_cast<size_t>(static_cast<const char *>(hit) - bytes) + 1;
          found = true;
        }
      }
    } else {
      const int c = portkit::stream::read_byte(stream);
      if (c == EOF) {
        if (used == 0) return report(-1);
        break;
      }
      one = static_cast<char>(c);
      bytes = &one;
      run = 1;
      buffered = false;
      found = c == delim1 || c == delim2;
    }

    const size_t need = run + 1; // the NUL too
    if (size - used < need && size < nmax) {
      const size_t grown = grown_size(size, used, need, offset, nmax);
      if (grown == 0) {
        errno = ENOMEM;
        return report(-1);
      }
      char *moved = static_cast<char *>(realloc(buf, grown));
      if (moved == nullptr) return report(-1);
      buf = moved;
      size = grown;
    }

    // One byte of room stays free for the NUL; what does not fit is dropped.
    const size_t room = size - used;
    if (room > 1) {
      const size_t k = run < room - 1 ? run : room - 1;
      memcpy(buf + used, bytes, k);
      used += k;
    }
    // The whole run is consumed, stored or not.
    if (buffered && freadseek(stream, run) != 0) return report(-1);
  }

  // With no room at all (OFFSET at the end of a buffer that was to grow,
  // and input ended at once) not even the NUL fits.
  if (used == size) return report(-1);
  buf[used] = '\0';
  const size_t stored = used - offset;
  return report(stored == 0 ? -1 : static_cast<ssize_t>(stored));
}
