// rpl_vprintf with the shared 40 calls; the driver compares what is
// printed with check-printf-posix.out.
#include <portkit/vprintf.h>

#include <stdarg.h>

#include "printf-posix-calls.h"

namespace {

int my_printf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int ret = rpl_vprintf(format, ap);
  va_end(ap);
  return ret;
}

} // namespace

int main() {
  printf_posix_calls([](const char *format, auto... args) { (void)my_printf(format, args...); });
  return 0;
}
