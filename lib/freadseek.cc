#include "freadseek.h"

#include <errno.h>
#include <stdint.h>
#include <unistd.h>

#include "freadahead.h"
#include "freadptr.h"
#include "fseeko.h"
#include "internal/harness/stream-fields.h"

namespace {

namespace s = portkit::stream;

constexpr size_t kDiscardBlock = 4096;
constexpr off_t kOffMax = INTMAX_MAX;
static_assert(sizeof(off_t) == sizeof(intmax_t), "off_t is 64 bits here");

// Input ran out before the skip was done: only a read error is a failure.
int ran_out(FILE *stream) { return ferror(stream) ? EOF : 0; }

// The skip ends beyond any position the descriptor can take, so beyond the
// end of any file: leave the stream at its end with the end-of-file
// indicator set, which is what a read from the unreachable target would
// report. A plain seek would wrap the offset into a backward seek.
int past_the_end(FILE *stream) {
  if (rpl_fseeko(stream, 0, SEEK_END) != 0) return EOF;
  s::set_flag_bits(stream, s::kEofSeen);
  return 0;
}

int seek_forward(FILE *stream, size_t offset) {
  if (offset > static_cast<size_t>(kOffMax)) return past_the_end(stream);
  const int saved = errno;
  if (rpl_fseeko(stream, static_cast<off_t>(offset), SEEK_CUR) == 0) return 0;
  // The sum overflows off_t, or lies beyond what the file system allows.
  if (errno == EINVAL || errno == EOVERFLOW) {
    errno = saved;
    return past_the_end(stream);
  }
  return EOF;
}

// Whether rpl_fseeko positions STREAM with its descriptor alone: nothing
// buffered either way and no push-back area. A failed seek then leaves the
// stream as it was.
bool seeks_by_descriptor(const FILE *stream) {
  return s::read_ptr(stream) == s::read_end(stream) &&
         s::write_ptr(stream) == s::write_base(stream) && s::save_base(stream) == nullptr;
}

int read_and_discard(FILE *stream, size_t offset) {
  char block[kDiscardBlock];
  while (offset > 0) {
    const size_t want = offset < kDiscardBlock ? offset : kDiscardBlock;
    const size_t got = fread(block, 1, want, stream);
    if (got < want) return ran_out(stream);
    offset -= got;
  }
  return 0;
}

} // namespace

int freadseek(FILE *stream, size_t offset) {
  if (offset == 0) return 0;
  // The common case, a skip within what freadptr hands out.
  if (!s::output_pending(stream) && offset <= s::read_pending(stream)) {
    s::set_read_ptr(stream, s::read_ptr(stream) + offset);
    return 0;
  }

  // Consume what is buffered by moving the read pointer. While the stream
  // reads from its push-back area, freadptr hands out only that area; one
  // fgetc then takes the stream back to its main buffer.
  for (size_t total = freadahead(stream); total != 0;) {
    size_t n;
    if (freadptr(stream, &n) != nullptr) {
      const size_t k = n < offset ? n : offset;
      s::set_read_ptr(stream, s::read_ptr(stream) + k);
      offset -= k;
      if (offset == 0) return 0;
      total -= k;
      if (total == 0) break;
    }
    if (fgetc(stream) == EOF) return ran_out(stream);
    if (--offset == 0) return 0;
    --total;
  }

  const int fd = fileno(stream);
  if (fd < 0) return read_and_discard(stream, offset);
  const int saved = errno;
  if (offset <= static_cast<size_t>(kOffMax) && seeks_by_descriptor(stream)) {
    // The seek itself tells whether the descriptor can seek: one system
    // call a skip instead of a probe and then the seek. Where the stream
    // knows its descriptor's offset, as ftello and fseeko trust it to, the
    // target is given as it: the kernel positions a file that way without
    // the lock that a relative seek takes.
    const off_t here = s::cached_offset(stream);
    const auto skip = static_cast<off_t>(offset);
    // A failed seek leaves the stream untouched. A pipe, a socket or a
    // closed descriptor refuses any seek; another refusal of the absolute
    // target is asked again as the relative seek, the one that was always
    // made, so that a device with a seek of its own answers as before.
    int err = 0;
    if (here >= 0 && skip <= kOffMax - here) {
      if (rpl_fseeko(stream, here + skip, SEEK_SET) == 0) return 0;
      err = errno;
    }
    if (err != ESPIPE && err != EBADF) {
      if (rpl_fseeko(stream, skip, SEEK_CUR) == 0) return 0;
      err = errno;
    }
    // A refusal of this offset alone: the probe decides, as it did before
    // the seek.
    if (err != ESPIPE && err != EBADF && lseek(fd, 0, SEEK_CUR) >= 0) {
      if (err == EINVAL || err == EOVERFLOW) {
        errno = saved;
        return past_the_end(stream);
      }
      errno = err;
      return EOF;
    }
  } else if (lseek(fd, 0, SEEK_CUR) >= 0) {
    return seek_forward(stream, offset);
  }
  errno = saved;
  return read_and_discard(stream, offset);
}
