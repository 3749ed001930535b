#include "getndelim2.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "freadptr.h"
#include "freadseek.h"
#include "memchr2.h"
#include "internal/interface/saturating.h"
#include "internal/harness/stream-fields.h"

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

// The next run of input: the stream's buffered bytes up to and including
// the first delimiter (all of them when none is among them, or there is
// no delimiter); with nothing buffered, one byte read singly.
struct run {
  const char *bytes;
  size_t size;
  bool buffered;  // in the stream's buffer: freadseek consumes it
  bool delimited; // ends with a delimiter
  char one;       // the byte read singly
};

// Fills R with the next run of STREAM; false at end of file or on a read
// error. DELIM1 and DELIM2 as getndelim2 has settled them (EOF: none).
bool next_run(FILE *stream, int delim1, int delim2, run &r) {
  size_t n;
  r.bytes = freadptr(stream, &n);
  if (r.bytes != nullptr) {
    r.size = n;
    r.buffered = true;
    r.delimited = false;
    if (delim1 != EOF) {
      // One delimiter (the usual line reader) goes straight to memchr.
      const void *hit =
          delim1 == delim2 ? memchr(r.bytes, delim1, n) : memchr2(r.bytes, delim1, delim2, n);
      if (hit != nullptr) {
        r.size = static_cast<size_t>(static_cast<const char *>(hit) - r.bytes) + 1;
        r.delimited = true;
      }
    }
    return true;
  }
  const int c = portkit::stream::read_byte(stream);
  if (c == EOF) return false;
  r.one = static_cast<char>(c);
  r.bytes = &r.one;
  r.size = 1;
  r.buffered = false;
  r.delimited = c == delim1 || c == delim2;
  return true;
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
  for (run r{}; !r.delimited;) {
    if (!next_run(stream, delim1, delim2, r)) {
      if (used == 0) return report(-1);
      break;
    }

    const size_t need = r.size + 1; // the NUL too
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
      const size_t k = r.size < room - 1 ? r.size : room - 1;
      memcpy(buf + used, r.bytes, k);
      used += k;
    }
    // The whole run is consumed, stored or not.
    if (r.buffered && freadseek(stream, r.size) != 0) return report(-1);
  }

  // With no room at all (OFFSET at the end of a buffer that was to grow,
  // and input ended at once) not even the NUL fits.
  if (used == size) return report(-1);
  buf[used] = '\0';
  const size_t stored = used - offset;
  return report(stored == 0 ? -1 : static_cast<ssize_t>(stored));
}
