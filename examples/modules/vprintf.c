/* vprintf: a short example, compiled and run by make test. */
#include <portkit/vprintf.h>
#include <stdarg.h>

static int say(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = rpl_vprintf(fmt, ap);
  va_end(ap);
  return n;
}

int main(void) { return say("%5.1Lf%%\n", 99.94L) != 7; }
