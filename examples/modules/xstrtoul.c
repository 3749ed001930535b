/* xstrtoul: a short example, compiled and run by make test. */
#include <portkit/xstrtoul.h>
#include <stddef.h>

int main(void) {
  unsigned long n;
  /* strtoul would wrap "-1"; here it is invalid. */
  return xstrtoul("-1", NULL, 10, &n, NULL) != XSTRTOL_INVALID;
}
