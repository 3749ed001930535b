/* A C program that uses the library as a C programmer would, linked by the
   C compiler's driver with -lacl alone. */
#include <portkit/vasnprintf.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

int main(void) {
  size_t len = 0;
  char *s = asnprintf(NULL, &len, "portkit from C: %d %s %ls %zu", 42, "text", L"w", (size_t)7);
  if (s == NULL) return 1;
  puts(s);
  free(s);
  return 0;
}
