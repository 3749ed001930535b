// check-fchmodat: a relative name against a directory descriptor that is
// not open fails with EBADF.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "check.h"

int main() {
  constexpr int kNotOpen[] = {-1, 99};
  for (int dirfd : kNotOpen) {
    errno = 0;
    REQUIRE(fchmodat(dirfd, "foo", 0600, 0) == -1);
    REQUIRE(errno == EBADF);
  }
  return 0;
}
