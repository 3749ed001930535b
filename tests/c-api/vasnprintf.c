#include <portkit/vasnprintf.h>
#include <errno.h>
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

/* A gap at position 1, out of the compiler's sight. */
static const char *gap = "%2$d";

int main(void) {
  char buf[32];
  size_t len = sizeof buf;
  char *out = format(buf, &len, "%2$s %1$d %3$Lf", 7, "x", 0.0L);
  if (out != buf || len != 12 || strcmp(out, "x 7 0.000000") != 0) return 1;
  len = 0;
  out = format(NULL, &len, "%s", "heap");
  if (out == NULL || len != 4 || strcmp(out, "heap") != 0) return 1;
  free(out);

  /* The variadic form: the caller's buffer while the text fits, a heap
     block beyond it, and vasnprintf's failures. */
  len = sizeof buf;
  out = asnprintf(buf, &len, "%d-%s-%.2f", 42, "ab", 0.5);
  if (out != buf || len != 10 || strcmp(out, "42-ab-0.50") != 0) return 1;
  len = 4;
  out = asnprintf(buf, &len, "%1$05d|%3$s %2$c", 9, 'q', "pos");
  if (out == NULL || out == buf || len != 11 || strcmp(out, "00009|pos q") != 0) return 1;
  free(out);
  len = sizeof buf;
  errno = 0;
  out = asnprintf(buf, &len, gap, 1, 2);
  if (out != NULL || errno != EINVAL || len != sizeof buf) return 1;
  return 0;
}
