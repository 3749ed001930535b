/* xstrtoimax: a short example, compiled and run by make test. */
#include <portkit/xstrtoimax.h>
#include <stddef.h>

int main(void) {
  intmax_t n;
  return xstrtoimax("-2k", NULL, 10, &n, "k") != XSTRTOL_OK || n != -2048;
}
