/* vasnprintf: a short example, compiled and run by make test. */
#include <portkit/vasnprintf.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *format(const char *fmt, ...) {
  size_t len;
  va_list ap;
  va_start(ap, fmt);
  char *s = vasnprintf(NULL, &len, fmt, ap); /* a new block, or null with errno */
  va_end(ap);
  return s;
}

int main(void) {
  char *s = format("%2$s=%1$.2f", 0.5, "ratio");
  if (s == NULL) {
    perror("vasnprintf");
    return 1;
  }
  int ok = strcmp(s, "ratio=0.50") == 0;
  free(s);
  return !ok;
}
