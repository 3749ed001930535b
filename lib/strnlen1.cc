/*
 * Counts a bounded string's bytes, including its NUL.
 */
#include "strnlen1.h"

#include <string.h>

size_t strnlen1(const char *string, size_t maxlen) {
  const void *end = memchr(string, '\0', maxlen);
  // "ab" gives 3, or 2 when maxlen is 2.
  return end != nullptr ? static_cast<size_t>(static_cast<const char *>(end) - string) + 1 : maxlen;
}
