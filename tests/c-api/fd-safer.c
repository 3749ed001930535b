/*
 * Expects a descriptor already above 2 to come back unchanged.
 */
#include <portkit/fd-safer.h>
#include <unistd.h>

int main(void) {
  const int copy = dup(STDERR_FILENO);
  if (copy < 0 || fd_safer(copy) != copy) return 1; /* already above 2 */
  return close(copy) == 0 ? 0 : 1;
}
