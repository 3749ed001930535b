/* allocator: a short example, compiled and run by make test. */
#include <portkit/allocator.h>
#include <stdio.h>
#include <stdlib.h>

static void *counting_malloc(size_t size) {
  static int calls;
  fprintf(stderr, "allocation %d: %zu bytes\n", ++calls, size);
  return malloc(size);
}

/* The functions careadlinkat allocates its result with. */
static const struct allocator counting = {counting_malloc, NULL, free, NULL};

int main(void) {
  void *p = counting.allocate(16);
  counting.free(p);
  return p == NULL || stdlib_allocator.allocate == NULL;
}
