#include "vfprintf.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/single_threaded.h>

#include "fseterr.h"
#include "vasnprintf.h"

#include "internal/interface/errno-saver.h"
#include "internal/harness/stream-fields.h"

#if defined(__SANITIZE_THREAD__)
#define PORTKIT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PORTKIT_TSAN 1
#endif
#endif
#ifdef PORTKIT_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Formatted text this long or shorter takes no heap memory.
constexpr size_t kStackSize = 2000;

// Holds the stream's lock for a scope, so that the text goes into the
// stream's buffer, or through fwrite_unlocked, as one piece. A process
// with one thread needs no lock: only this thread could create another,
// and it is here.
class stream_lock {
public:
  explicit stream_lock(FILE *fp) : fp_(__libc_single_threaded ? nullptr : fp) {
    if (fp_ == nullptr) return;
    flockfile(fp_);
#ifdef PORTKIT_TSAN
    __tsan_acquire(fp_); // the C library's lock is not one the sanitizer sees
#endif
  }
  ~stream_lock() {
    if (fp_ == nullptr) return;
#ifdef PORTKIT_TSAN
    __tsan_release(fp_);
#endif
    funlockfile(fp_);
  }
  stream_lock(const stream_lock &) = delete;
  stream_lock &operator=(const stream_lock &) = delete;

private:
  FILE *fp_;
};

// The free part of the stream's buffer, when the text may be formatted
// straight into it: a byte-oriented, fully buffered stream in the middle
// of writing, with at least the stack array's room (less would send most
// texts to the heap). Null otherwise.
char *free_buffer(FILE *fp, size_t &room) {
  namespace stream = portkit::stream;
  const int off = stream::kUnbuffered | stream::kLineBuffered | stream::kNoWrites;
  if ((stream::flags(fp) & (off | stream::kCurrentlyPutting)) != stream::kCurrentlyPutting ||
      stream::orientation(fp) >= 0)
    return nullptr;
  char *p = stream::write_ptr(fp);
  const char *end = stream::write_end(fp);
  if (p == nullptr || end - p < static_cast<ptrdiff_t>(kStackSize)) return nullptr;
  room = static_cast<size_t>(end - p);
  return p;
}

// The result of a call whose LENGTH bytes are written.
int written_length(FILE *fp, size_t length) {
  if (length > INT_MAX) {
    errno = EOVERFLOW;
    fseterr(fp);
    return -1;
  }
  return static_cast<int>(length);
}

} // namespace

int rpl_vfprintf(FILE *fp, const char *format, va_list ap) {
  char stack[kStackSize];
  const stream_lock lock(fp);
  size_t room = 0;
  char *buffer = free_buffer(fp, room);
  if (buffer == nullptr) {
    buffer = stack;
    room = sizeof stack;
  }
  size_t length = room;
  char *output = vasnprintf(buffer, &length, format, ap);
  if (output == nullptr) {
    fseterr(fp);
    return -1;
  }
  if (output == buffer && buffer != stack) { // in place: the bytes are the stream's now
    portkit::stream::set_write_ptr(fp, buffer + length);
    return written_length(fp, length);
  }
  const size_t written = fwrite_unlocked(output, 1, length, fp);
  if (output != stack && output != buffer) {
    const portkit::errno_saver keep; // the write's errno is the one to report
    free(output);
  }
  if (written < length) return -1; // the stream has flagged its own error
  return written_length(fp, length);
}
