// Internal: a run of one byte, the padding of the formatting engines.
#ifndef PORTKIT_INTERNAL_FILL_BYTES_H
#define PORTKIT_INTERNAL_FILL_BYTES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace portkit::bytes {

// Fills N bytes with C; short runs (most padding) without a call to
// memset, by two overlapping fixed-size stores.
inline void fill_bytes(char *q, char c, size_t n) {
  if (n > 16) {
    memset(q, c, n);
    return;
  }
  const uint64_t word = 0x0101010101010101u * static_cast<unsigned char>(c);
  if (n >= 8) {
    memcpy(q, &word, 8);
    memcpy(q + n - 8, &word, 8);
  } else if (n >= 4) {
    memcpy(q, &word, 4);
    memcpy(q + n - 4, &word, 4);
  } else if (n != 0) {
    q[0] = c;
    q[n / 2] = c;
    q[n - 1] = c;
  }
}

} // namespace portkit::bytes

#endif
