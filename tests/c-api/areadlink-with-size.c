/*
 * Calls areadlink_with_size from C with size 0, expecting an absolute target to free.
 */
#include <portkit/areadlink-with-size.h>
#include <stdlib.h>

int main(void) {
  char *target = areadlink_with_size("/proc/self/exe", 0);
  if (target == NULL || target[0] != '/') return 1;
  free(target);
  return 0;
}
