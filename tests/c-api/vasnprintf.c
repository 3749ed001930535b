#include <portkit/vasnprintf.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

static char *format(char *buf, size_t *len, const char *fmt, ...) {
  va_list ap;
  char *out;
  va_start(ap, fmt);
  out = vasnprintf(buf, len, fmt, ap);
  va_end(ap);
  return out;
}

int main(void) {
  char buf[32];
  size_t len = sizeof buf;
  char *out = format(buf, &len, "%2$s %1$d %3$Lf", 7, "x", 0.0L);
  if (out != buf || len != 12 || strcmp(out, "x 7 0.000000") != 0) return 1;
  len = 0;
  out = format(NULL, &len, "%s", "heap");
  if (out == NULL || len != 4 || strcmp(out, "heap") != 0) return 1;
  free(out);
  return 0;
}
