// Internal to the safe-descriptor modules (not installed).
#ifndef PORTKIT_INTERNAL_SAFE_FD_H
#define PORTKIT_INTERNAL_SAFE_FD_H

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <portkit/dup-safer.h>
#include <portkit/fcntl.h>

namespace portkit::safe_fd {

// One unsigned comparison: true for 0, 1 and 2 only (not for -1).
constexpr bool is_std_fd(int fd) { return static_cast<unsigned>(fd) <= 2; }

// Whether open and openat read a mode argument for FLAGS. O_TMPFILE holds
// O_DIRECTORY's bit too, so only the whole of it counts: a plain O_DIRECTORY
// open takes no mode.
constexpr bool open_takes_mode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// dup_safer for the descriptor under a stream that is being moved: a
// close-on-exec original (directory streams, "e" streams) keeps the flag on
// its duplicate, or the moved descriptor would leak into programs started
// with exec.
inline int dup_safer_like(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC) != 0)
    return rpl_fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  return dup_safer(fd);
}

} // namespace portkit::safe_fd

#endif
