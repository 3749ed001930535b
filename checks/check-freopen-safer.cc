// check-freopen-safer: streams from fopen_safer and freopen_safer stay off
// standard descriptors that are closed, and standard streams reopen onto
// their own descriptors.
#include <portkit/fclose.h>
#include <portkit/fopen-safer.h>
#include <portkit/freopen-safer.h>

#include <stdio.h>
#include <unistd.h>

#include "check.h"

int main() {
  // Reports go to a copy of descriptor 2, which the scenario closes.
  if (check::open_myerr() == nullptr) return 2;

  FILE *a = fopen_safer("/dev/null", "r");
  REQUIRE(a != nullptr);
  REQUIRE(fileno(a) > 2);
  FILE *b = fopen_safer("/dev/null", "w");
  REQUIRE(b != nullptr);
  REQUIRE(fileno(a) < fileno(b));
  REQUIRE(rpl_fclose(a) == 0);

  REQUIRE(freopen_safer("/dev/null", "r+", b) == b);
  REQUIRE(fileno(b) > 2);
  REQUIRE(freopen_safer("/dev/null", "r", stdin) == stdin);
  REQUIRE(fileno(stdin) == 0);
  REQUIRE(freopen_safer("/dev/null", "w", stdout) == stdout);
  REQUIRE(fileno(stdout) == 1);
  REQUIRE(freopen_safer("/dev/null", "w", stderr) == stderr);
  REQUIRE(fileno(stderr) == 2);

  REQUIRE(close(0) == 0);
  REQUIRE(freopen_safer("/dev/null", "w", stdout) == stdout);
  REQUIRE(fileno(stdout) == 1);
  REQUIRE(freopen_safer("/dev/null", "w", stderr) == stderr);
  REQUIRE(fileno(stderr) == 2);
  REQUIRE(freopen_safer("/dev/null", "a", b) == b);
  REQUIRE(fileno(b) > 2);

  REQUIRE(close(1) == 0);
  REQUIRE(freopen_safer("/dev/null", "w", stderr) == stderr);
  REQUIRE(fileno(stderr) == 2);
  REQUIRE(freopen_safer("/dev/null", "a+", b) == b);
  REQUIRE(fileno(b) > 2);

  REQUIRE(close(2) == 0);
  REQUIRE(freopen_safer("/dev/null", "w+", b) == b);
  REQUIRE(fileno(b) > 2);
  return 0;
}
