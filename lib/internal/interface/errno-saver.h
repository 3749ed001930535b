// Internal: keeping errno across clean-up.
//
// Clean-up calls on a failure path (close, free, fclose) must not change the
// errno the caller sees: hold an errno_saver across them, and the value it
// found is put back when it goes out of scope.
#ifndef PORTKIT_INTERNAL_ERRNO_SAVER_H
#define PORTKIT_INTERNAL_ERRNO_SAVER_H

#include <errno.h>

namespace portkit {

class errno_saver {
public:
  errno_saver() : saved_(errno) {}
  ~errno_saver() { errno = saved_; }
  errno_saver(const errno_saver &) = delete;
  errno_saver &operator=(const errno_saver &) = delete;

private:
  int saved_;
};

} // namespace portkit

#endif
