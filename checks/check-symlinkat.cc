// check-symlinkat: symlinkat relative to the current directory and to a
// directory descriptor, with bad descriptors, existing names and trailing
// slashes.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "check.h"
#include "symlink-calls.h"

namespace {

constexpr check::scratch_prefix kPrefix = "check-symlinkat.t";
int dfd = AT_FDCWD;

int do_symlink(const char *contents, const char *name) { return symlinkat(contents, dfd, name); }

} // namespace

int main() {
  check::remove_leftovers(kPrefix);

  for (const int bad : {-1, 99}) {
    errno = 0;
    REQUIRE(symlinkat("foo", bad, "bar") == -1);
    REQUIRE(errno == EBADF || errno == ENOSYS);
  }

  const int result = symlink_calls::check(do_symlink, kPrefix, false);
  dfd = openat(AT_FDCWD, ".", O_RDONLY);
  REQUIRE(dfd >= 0);
  REQUIRE(symlink_calls::check(do_symlink, kPrefix, false) == result);
  REQUIRE(close(dfd) == 0);

  if (result == check::kSkip)
    return check::skip("skipping test: symlinks not supported on this file system\n");
  return result;
}
