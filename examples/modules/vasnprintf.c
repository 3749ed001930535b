/* vasnprintf: a short example, compiled and run by make test. */
#include <portkit/vasnprintf.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The va_list form, for a function of one's own that takes a format. */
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
  /* asnprintf takes the arguments itself; a caller buffer that is large
     enough is used as it is, so nothing is allocated. */
  char buf[32];
  size_t len = sizeof buf;
  s = asnprintf(buf, &len, "%d%%", 42);
  if (s == NULL) {
    perror("asnprintf");
    return 1;
  }
  ok = ok && s == buf && len == 3 && strcmp(s, "42%") == 0;
  if (s != buf) free(s);
  return !ok;
}
