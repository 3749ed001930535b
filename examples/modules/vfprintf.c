/* vfprintf: a short example, compiled and run by make test. */
#include <portkit/vfprintf.h>
#include <stdarg.h>
#include <stdio.h>

static int say(FILE *fp, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = rpl_vfprintf(fp, fmt, ap);
  va_end(ap);
  return n;
}

int main(void) {
  int n = say(stdout, "%1$s and %1$s again\n", "positional");
  return n != 32;
}
