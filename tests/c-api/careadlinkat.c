/*
 * Reads "/" as a link through the C interface, which must fail with EINVAL.
 */
#include <portkit/careadlinkat.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>

int main(void) {
  char buffer[16];
  errno = 0;
  char *r = careadlinkat(AT_FDCWD, "/", buffer, sizeof buffer, NULL, careadlinkatcwd);
  return r == NULL && errno == EINVAL ? 0 : 1;
}
