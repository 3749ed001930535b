// check-getlogin: the login name, when there is one, is the one the
// environment names; without a terminal or a login session there is none.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "check.h"

int main() {
  errno = 0;
  const char *login = getlogin();
  if (login == nullptr) {
    const int err = errno;
    // POSIX lets getlogin fail with ENXIO for a process without a
    // controlling terminal; Linux also answers ENXIO when the process has
    // no login session at all (containers, services), terminal or not.
    REQUIRE(err == EINVAL || err == ENOTTY || err == ENXIO);
    if (!isatty(0)) return check::skip("Skipping test: stdin is not a tty.\n");
    REQUIRE(err == ENXIO);
    return check::skip("Skipping test: no login session.\n");
  }

  const char *name = getenv("LOGNAME");
  if (name == nullptr || *name == '\0') name = getenv("USER");
  if (name == nullptr || *name == '\0') return 0;
  REQUIRE(strcmp(login, name) == 0);
  return 0;
}
