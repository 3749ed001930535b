// The directory-removal check routine: an rmdir-style function R(name) on
// missing names, ".", non-empty directories, files, trailing slashes and a
// symbolic link to a directory. A failed expectation here reports this
// file.
#ifndef PORTKIT_CHECKS_RMDIR_CALLS_H
#define PORTKIT_CHECKS_RMDIR_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "check.h"

namespace rmdir_calls {

template <class Remove>
void expect_failure(Remove remove_fn, const std::string &name, std::initializer_list<int> errnos) {
  errno = 0;
  REQUIRE(remove_fn(name.c_str()) == -1);
  bool listed = false;
  for (const int e : errnos) listed |= errno == e;
  REQUIRE(listed);
}

// Returns 0, or 77 when symbolic links cannot be made (the skip message is
// written when REPORT_SKIP); nothing is left behind either way.
template <class Remove>
int check(Remove remove_fn, check::scratch_prefix prefix, bool report_skip) {
  const std::string p = prefix.c_str();
  const std::string dir = p + "dir", file = p + "dir/file", link = p + "link";

  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  const int fd = creat(file.c_str(), 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);

  expect_failure(remove_fn, "", {ENOENT});
  expect_failure(remove_fn, p + "nosuch", {ENOENT});
  expect_failure(remove_fn, p + "nosuch/", {ENOENT});
  expect_failure(remove_fn, ".", {EINVAL, EBUSY});
  for (const char *name : {"..", "/", "///"}) REQUIRE(remove_fn(name) == -1);
  expect_failure(remove_fn, file + "/", {ENOTDIR});
  expect_failure(remove_fn, dir, {EEXIST, ENOTEMPTY});
  expect_failure(remove_fn, file, {ENOTDIR});
  REQUIRE(unlink(file.c_str()) == 0);
  expect_failure(remove_fn, dir + "/.//", {EINVAL, EBUSY, EEXIST, ENOTEMPTY});
  REQUIRE(remove_fn(dir.c_str()) == 0);

  if (symlink(dir.c_str(), link.c_str()) != 0) {
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }
  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  // Through a trailing slash either the directory goes or nothing does;
  // the link itself stays in both cases.
  errno = 0;
  if (remove_fn((link + "/").c_str()) == 0) {
    struct stat st;
    errno = 0;
    REQUIRE(stat(link.c_str(), &st) == -1);
    REQUIRE(errno == ENOENT);
  } else {
    REQUIRE(errno == ENOTDIR);
    REQUIRE(remove_fn(dir.c_str()) == 0);
  }
  REQUIRE(unlink(link.c_str()) == 0);
  return 0;
}

} // namespace rmdir_calls

#endif
