/* xstrtol: a short example, compiled and run by make test. */
#include <portkit/xstrtol.h>
#include <stdio.h>

int main(void) {
  long n;
  /* "0" allows the two-letter suffixes: MB is 1000000, MiB 1048576. */
  strtol_error e = xstrtol("3MiB", NULL, 10, &n, "kKMG0");
  printf("%ld\n", n);
  return e != XSTRTOL_OK || n != 3 * 1048576L;
}
