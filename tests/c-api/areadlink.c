/*
 * Calls areadlink from C on a link whose target is an absolute path.
 */
#include <portkit/areadlink.h>
#include <stdlib.h>

int main(void) {
  char *target = areadlink("/proc/self/cwd");
  if (target == NULL || target[0] != '/') return 1;
  free(target);
  return 0;
}
