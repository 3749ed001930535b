/*
 * Lets careadlinkat allocate with malloc, resolving the name through readlinkat against fd.
 */
#include "areadlinkat.h"

#include <unistd.h>

#include "careadlinkat.h"

char *areadlinkat(int fd, const char *name) {
  return careadlinkat(fd, name, nullptr, 0, nullptr, readlinkat);
}
