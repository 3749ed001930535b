// rpl_vfprintf on standard output with the shared 40 calls; the driver
// compares what is printed with check-printf-posix.out.
#include <portkit/vfprintf.h>

#include <stdarg.h>
#include <stdio.h>

#include "printf-posix-calls.h"

namespace {

int my_fprintf(FILE *fp, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int ret = rpl_vfprintf(fp, format, ap);
  va_end(ap);
  return ret;
}

} // namespace

int main() {
  printf_posix_calls(
      [](const char *format, auto... args) { (void)my_fprintf(stdout, format, args...); });
  return 0;
}
