// Internal to the link readers (not installed).
#ifndef PORTKIT_INTERNAL_READLINK_GROWTH_H
#define PORTKIT_INTERNAL_READLINK_GROWTH_H

#include <stddef.h>

namespace portkit::readlink_growth {

// The buffer size after SIZE when the contents may have been cut off:
// double while that stays within LIMIT, then LIMIT itself once; 0 when
// SIZE already is LIMIT (or beyond), as the contents cannot be any longer.
constexpr size_t next(size_t size, size_t limit) {
  if (size <= limit / 2) return size * 2;
  if (size < limit) return limit;
  return 0;
}

} // namespace portkit::readlink_growth

#endif
