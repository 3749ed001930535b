/*
 * Allocates, shrinks and frees through stdlib_allocator from C, and requires its on_exhaustion to
 * be null.
 */
#include <portkit/allocator.h>

int main(void) {
  char *p = stdlib_allocator.allocate(4);
  if (p == 0) return 1;
  char *q = stdlib_allocator.reallocate(p, 2);
  if (q == 0) return 1;
  stdlib_allocator.free(q);
  return stdlib_allocator.on_exhaustion == 0 ? 0 : 1;
}
