#include "fcntl.h"

#include <errno.h>
#include <stdarg.h>
#include <unistd.h>

#include <atomic>

#include "internal/interface/errno-saver.h"

namespace {

// What is known of the kernel's F_DUPFD_CLOEXEC: 0 not yet, 1 it works,
// -1 it is rejected and emulated. -1 is final. Threads share it without a
// lock: the value orders nothing, so relaxed access is enough, and it is
// written only when it changes, so the common path only reads it.
std::atomic<int> have_dupfd_cloexec{0};

void learn_works() {
  // From 0 only: a -1 that another thread stored meanwhile stays final.
  int unknown = 0;
  if (have_dupfd_cloexec.load(std::memory_order_relaxed) == 0)
    have_dupfd_cloexec.compare_exchange_strong(unknown, 1, std::memory_order_relaxed);
}

void learn_rejected() {
  if (have_dupfd_cloexec.load(std::memory_order_relaxed) != -1)
    have_dupfd_cloexec.store(-1, std::memory_order_relaxed);
}

// Gives the new descriptor FD the close-on-exec flag, or closes it.
int set_cloexec_or_close(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  if (flags >= 0 && fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != -1) return fd;
  portkit::errno_saver keep;
  close(fd);
  return -1;
}

int dupfd_cloexec(int fd, int target) {
  int result;
  if (have_dupfd_cloexec.load(std::memory_order_relaxed) >= 0) {
    result = fcntl(fd, F_DUPFD_CLOEXEC, target);
    if (result >= 0 || errno != EINVAL) {
      // Any answer but EINVAL (EBADF, EMFILE ...) proves the command exists.
      learn_works();
      return result;
    }
    result = rpl_fcntl(fd, F_DUPFD, target);
    // F_DUPFD failing too (a target out of range) says nothing about the
    // command: leave what is known as it was.
    if (result < 0) return result;
    learn_rejected();
  } else {
    result = rpl_fcntl(fd, F_DUPFD, target);
    if (result < 0) return result;
  }
  return set_cloexec_or_close(result);
}

} // namespace

int rpl_fcntl(int fd, int action, ...) {
  va_list ap;
  va_start(ap, action);
  int result;
  if (action == F_DUPFD_CLOEXEC) {
    const int target = va_arg(ap, int);
    result = dupfd_cloexec(fd, target);
  } else {
    // Integer arguments travel in the same pointer-sized slot, so one
    // fetch serves every command (for those without an argument the value
    // is ignored by the kernel).
    void *arg = va_arg(ap, void *);
    result = fcntl(fd, action, arg);
  }
  va_end(ap);
  return result;
}
