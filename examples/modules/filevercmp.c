/* filevercmp: a short example, compiled and run by make test. */
#include <portkit/filevercmp.h>
#include <stdio.h>
#include <stdlib.h>

static int by_version(const void *a, const void *b) {
  return filevercmp(*(char *const *)a, *(char *const *)b);
}

int main(void) {
  const char *names[] = {"app-1.10.tar.gz", "app-1.9.tar.gz", "app-1.9.tar.gz~"};
  qsort(names, 3, sizeof *names, by_version);
  for (int i = 0; i < 3; i++) puts(names[i]);
  return filevercmp(names[0], "app-1.9.tar.gz~") != 0;
}
