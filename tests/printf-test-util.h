// Shared helpers of the formatted-output tests.
#ifndef PORTKIT_TESTS_PRINTF_TEST_UTIL_H
#define PORTKIT_TESTS_PRINTF_TEST_UTIL_H

#include <portkit/vasnprintf.h>

#include <errno.h>
#include <malloc.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "support/printf-call.h"

namespace printf_test {

// A small, fast generator of test values (xorshift64); seeded by the test,
// so a failing case can be replayed.
struct rng {
  uint64_t s;
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

// What one vasnprintf call gave: the text (nullopt on failure) and errno.
struct result {
  std::optional<std::string> text;
  int err = 0;
  bool in_caller_buffer = false;
};

// vasnprintf into BUF of SIZE bytes (or none).
template <class... Args>
result format_in(char *buf, size_t size, const char *format, Args... args) {
  result r;
  size_t len = size;
  errno = 0;
  char *out = printf_call::asnprintf(buf, &len, format, args...);
  r.err = errno;
  if (out != nullptr) {
    r.text = std::string(out, len);
    r.in_caller_buffer = out == buf;
    if (out != buf) free(out);
  } else if (len != size) {
    r.err = -1; // *out_len must be left alone on failure
  }
  return r;
}

// vasnprintf with no caller buffer.
template <class... Args> result format(const char *format, Args... args) {
  return format_in(nullptr, 0, format, args...);
}

// glibc's own snprintf on the same format and arguments; nullopt on -1.
inline std::optional<std::string> glibc(const char *format, ...) {
  va_list ap, aq;
  va_start(ap, format);
  va_copy(aq, ap);
  const int n = vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(aq);
    return std::nullopt;
  }
  std::string s(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(s.data(), s.size(), format, aq);
  va_end(aq);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Bytes in use in the C library's heap: equal before and after a scenario
// when it leaked nothing. (Under ASan this reads 0 and the leak checker at
// exit does the job instead.)
inline size_t heap_in_use() { return mallinfo2().uordblks; }

} // namespace printf_test

#endif
