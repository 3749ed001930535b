// check-dirent-safer: directory streams from opendir_safer, and from
// fdopendir on a dup_safer descriptor, stay off closed standard descriptors.
#include <portkit/dup-safer.h>
#include <portkit/opendir-safer.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "check.h"

namespace {

void pass(int dir) {
  DIR *dp = opendir_safer(".");
  REQUIRE(dp != nullptr);
  REQUIRE(dirfd(dp) == -1 || dirfd(dp) > 2);
  REQUIRE(closedir(dp) == 0);

  const int fd = dup_safer(dir);
  REQUIRE(fd > 2);
  dp = fdopendir(fd);
  REQUIRE(dp != nullptr);
  REQUIRE(dirfd(dp) == -1 || dirfd(dp) > 2);
  REQUIRE(closedir(dp) == 0);
  // The directory stream owned the descriptor and closed it.
  errno = 0;
  REQUIRE(close(fd) == -1);
  REQUIRE(errno == EBADF);
}

} // namespace

int main() {
  // Reports go to a copy of descriptor 2, which the scenario closes.
  if (check::open_myerr() == nullptr) return 2;

  const int dir = open(".", O_RDONLY);
  REQUIRE(dir > 2);
  pass(dir);
  for (int closing = 0; closing <= 2; ++closing) {
    REQUIRE(close(closing) == 0);
    pass(dir);
  }
  REQUIRE(close(dir) == 0);
  return 0;
}
