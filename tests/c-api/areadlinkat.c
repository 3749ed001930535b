/*
 * Calls areadlinkat from C; the path is absolute, so AT_FDCWD does not affect the lookup.
 */
#include <portkit/areadlinkat.h>
#include <fcntl.h>
#include <stdlib.h>

int main(void) {
  char *target = areadlinkat(AT_FDCWD, "/proc/self/exe");
  if (target == NULL || target[0] != '/') return 1;
  free(target);
  return 0;
}
