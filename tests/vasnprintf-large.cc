// The INT_MAX limits of vasnprintf and rpl_vfprintf, which need several GiB
// of memory: built beside the check programs, labelled "large", and run
// only when enough memory is free. Says so on standard output and exits 77
// (skipped) otherwise.
#include <portkit/vasnprintf.h>
#include <portkit/vfprintf.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "support/printf-call.h"

namespace {

constexpr unsigned long long kNeededKiB = 8ull << 20; // 8 GiB

unsigned long long available_kib() {
  FILE *fp = fopen("/proc/meminfo", "r");
  if (fp == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (fgets(line, sizeof line, fp) != nullptr)
    if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
  fclose(fp);
  return kib;
}

int failures = 0;

void expect(bool ok, const char *what) {
  printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  fflush(stdout);
  if (!ok) ++failures;
}

// vasnprintf with no caller buffer.
template <class... Args> char *format(size_t *len, const char *fmt, Args... args) {
  return printf_call::asnprintf(nullptr, len, fmt, args...);
}

using printf_call::fprint;

} // namespace

int main() {
  const unsigned long long avail = available_kib();
  if (avail < kNeededKiB) {
    printf("skipped: the INT_MAX cases need %llu MiB free, %llu MiB are available\n",
           kNeededKiB >> 10, avail >> 10);
    return 77;
  }

  {
    // One directive of INT_MAX - 2 bytes still fits (with its NUL and the
    // spare byte, room INT_MAX suffices).
    size_t len = 0;
    char *out = format(&len, "%*d", INT_MAX - 2, 7);
    expect(out != nullptr && len == static_cast<size_t>(INT_MAX) - 2 && out[len - 1] == '7' &&
               out[0] == ' ',
           "a directive of INT_MAX - 2 bytes is produced");
    free(out);
  }
  {
    // INT_MAX - 1 bytes cannot be told from a cut-off text at room INT_MAX.
    size_t len = 5;
    errno = 0;
    char *out = format(&len, "ab%*d", INT_MAX - 1, 7);
    expect(out == nullptr && errno == EOVERFLOW && len == 5,
           "a directive of INT_MAX - 1 bytes fails with EOVERFLOW, *out_len unchanged");
  }
  {
    // A total above INT_MAX from smaller directives and literal text.
    const int w = 1200000000;
    size_t len = 0;
    char *out = format(&len, "<%*d|%-*d>", w, 1, w, 2);
    const size_t want = 2 * static_cast<size_t>(w) + 3;
    expect(out != nullptr && len == want && out[0] == '<' && out[w] == '1' && out[w + 1] == '|' &&
               out[w + 2] == '2' && out[len - 1] == '>' && out[len] == '\0',
           "a total output above INT_MAX succeeds");
    free(out);
  }
  {
    FILE *fp = fopen("/dev/null", "w");
    const int w = 1200000000;
    errno = 0;
    const int n = fp != nullptr ? fprint(fp, "%*d%*d", w, 1, w, 2) : 0;
    expect(fp != nullptr && n == -1 && errno == EOVERFLOW && ferror(fp) != 0,
           "rpl_vfprintf of more than INT_MAX bytes: -1, EOVERFLOW, error indicator set");
    if (fp != nullptr) fclose(fp);
  }
  return failures == 0 ? 0 : 1;
}
