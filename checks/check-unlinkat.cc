// check-unlinkat: unlinkat with and without AT_REMOVEDIR, relative to the
// current directory and to a directory descriptor.
#include <portkit/progname.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "check.h"
#include "rmdir-calls.h"
#include "unlink-calls.h"

namespace {

constexpr check::scratch_prefix kPrefix = "check-unlinkat.t";
// Both wrappers read this at each call, so assigning it redirects the later runs.
int dfd = AT_FDCWD;

int do_rmdir(const char *name) { return unlinkat(dfd, name, AT_REMOVEDIR); }
int do_unlink(const char *name) { return unlinkat(dfd, name, 0); }

} // namespace

int main(int, char **argv) {
  set_program_name(argv[0]);
  check::remove_leftovers(kPrefix);

  // The name must be relative: an absolute one would make unlinkat ignore the descriptor.
  for (const int bad : {-1, 99}) {
    errno = 0;
    REQUIRE(unlinkat(bad, "foo", 0) == -1);
    REQUIRE(errno == EBADF);
  }

  const int result = rmdir_calls::check(do_rmdir, kPrefix, false);
  // Each routine cleans up after itself, so all four runs can share one prefix; a 0 from one and
  // 77 from another aborts.
  REQUIRE(unlink_calls::check(do_unlink, kPrefix, false) == result);
  dfd = open(".", O_RDONLY);
  REQUIRE(dfd >= 0);
  REQUIRE(rmdir_calls::check(do_rmdir, kPrefix, false) == result);
  REQUIRE(unlink_calls::check(do_unlink, kPrefix, false) == result);
  REQUIRE(close(dfd) == 0);

  // The routines ran with report_skip false, so the message appears once, not four times.
  if (result == check::kSkip)
    return check::skip("skipping test: symlinks not supported on this file system\n");
  return result;
}
