// vasnprintf, rpl_vfprintf and rpl_vprintf called with their arguments
// rather than a va_list, for the tests, benchmarks and fuzzers. No format
// attribute: tests pass formats that are wrong on purpose.
#ifndef PORTKIT_TESTS_SUPPORT_PRINTF_CALL_H
#define PORTKIT_TESTS_SUPPORT_PRINTF_CALL_H

#include <portkit/vasnprintf.h>
#include <portkit/vfprintf.h>
#include <portkit/vprintf.h>

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

namespace printf_call {

// vasnprintf(BUF, LEN, FORMAT, the arguments), its contract unchanged.
inline char *asnprintf(char *buf, size_t *len, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *out = vasnprintf(buf, len, format, ap);
  va_end(ap);
  return out;
}

inline int fprint(FILE *fp, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = rpl_vfprintf(fp, format, ap);
  va_end(ap);
  return n;
}

inline int print(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = rpl_vprintf(format, ap);
  va_end(ap);
  return n;
}

} // namespace printf_call

#endif
