/* areadlinkat: a short example, compiled and run by make test. */
#include <portkit/areadlinkat.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  unlinkat(AT_FDCWD, "areadlinkat-example", 0);
  if (symlinkat("elsewhere", AT_FDCWD, "areadlinkat-example") != 0) return 1;
  char *s = areadlinkat(AT_FDCWD, "areadlinkat-example");
  unlinkat(AT_FDCWD, "areadlinkat-example", 0);
  int ok = s != NULL && strcmp(s, "elsewhere") == 0;
  free(s);
  return !ok;
}
