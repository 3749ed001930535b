// The fifo-creation check routine: a mknod-style function M(name, mode) on
// empty and existing names, trailing slashes and a dangling link. A failed
// expectation here reports this file.
#ifndef PORTKIT_CHECKS_MKNOD_CALLS_H
#define PORTKIT_CHECKS_MKNOD_CALLS_H

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "check.h"

namespace mknod_calls {

template <class Make>
void expect_failure(Make make, const std::string &name, std::initializer_list<int> errnos) {
  errno = 0;
  REQUIRE(make(name.c_str(), 0600) == -1);
  bool listed = false;
  for (const int e : errnos) listed |= errno == e;
  REQUIRE(listed);
}

// Returns 0, or 77 when named fifos or symbolic links cannot be made (the
// skip message is written when REPORT_SKIP); nothing is left behind either
// way.
template <class Make> int check(Make make, check::scratch_prefix prefix, bool report_skip) {
  const std::string p = prefix.c_str();
  const std::string fifo = p + "fifo", link = p + "link";

  errno = 0;
  const int made = make(fifo.c_str(), 0600);
  if (made == -1 && errno == ENOSYS) {
    if (report_skip) return check::skip("skipping test: no support for named fifos\n");
    return check::kSkip;
  }
  REQUIRE(made == 0);
  struct stat st;
  REQUIRE(stat(fifo.c_str(), &st) == 0);
  REQUIRE(S_ISFIFO(st.st_mode));

  expect_failure(make, "", {ENOENT});
  expect_failure(make, ".", {EEXIST, EINVAL});
  expect_failure(make, fifo, {EEXIST});
  REQUIRE(unlink(fifo.c_str()) == 0);
  expect_failure(make, fifo + "/", {ENOENT, ENOTDIR});

  // The link dangles: nothing may be created through it.
  if (symlink(fifo.c_str(), link.c_str()) != 0) {
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }
  expect_failure(make, link, {EEXIST});
  expect_failure(make, link + "/", {EEXIST, ENOENT, ENOTDIR});
  errno = 0;
  REQUIRE(unlink(fifo.c_str()) == -1);
  REQUIRE(errno == ENOENT);
  REQUIRE(unlink(link.c_str()) == 0);
  return 0;
}

} // namespace mknod_calls

#endif
