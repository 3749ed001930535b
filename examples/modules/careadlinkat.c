/* careadlinkat: a short example, compiled and run by make test. */
#include <portkit/careadlinkat.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  unlink("careadlinkat-example");
  if (symlink("target/of/the/link", "careadlinkat-example") != 0) return 1;
  char buf[64];
  char *s = careadlinkat(AT_FDCWD, "careadlinkat-example", buf, sizeof buf, NULL, readlinkat);
  unlink("careadlinkat-example");
  if (s == NULL) return 1;
  int ok = strcmp(s, "target/of/the/link") == 0;
  if (s != buf) stdlib_allocator.free(s); /* only an allocated result is freed */
  return !ok;
}
