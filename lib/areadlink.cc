/*
 * Calls careadlinkat without a buffer or allocator, so the result comes from malloc.
 */
#include "areadlink.h"

#include <fcntl.h>

#include "careadlinkat.h"

char *areadlink(const char *name) {
  return careadlinkat(AT_FDCWD, name, nullptr, 0, nullptr, careadlinkatcwd);
}
