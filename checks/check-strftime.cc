// check-strftime: nstrftime against a table of universal times, formats and
// expected texts. Prints a line for each case that fails and exits 1 if any
// did.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <portkit/strftime.h>

#include "check.h"

namespace {

struct Case {
  time_t when;
  int ns;
  const char *format;
  const char *expected;
};

constexpr Case cases[] = {
    {1300000000, 0, "%F", "2011-03-13"},
    {0, 10, "%T.%N", "00:00:00.000000010"},
    {0, 0, nullptr, nullptr},
};

} // namespace

int main() {
  int status = 0;
  for (const Case *c = cases; c->format != nullptr; ++c) {
    const struct tm *tm = gmtime(&c->when);
    REQUIRE(tm != nullptr);
    char buf[1000] = "";
    const size_t n = nstrftime(buf, sizeof buf, c->format, tm, 1, c->ns);
    if (n == 0) {
      printf("nstrftime failed with format %s\n", c->format);
      status = 1;
    }
    if (strcmp(buf, c->expected) != 0) {
      printf("%s: result mismatch: got %s, expected %s\n", c->format, buf, c->expected);
      status = 1;
    }
  }
  return status;
}
