// The link-creation check routine: a symlink-style function S(contents,
// name) on empty and existing names, trailing slashes and dangling links.
// A failed expectation here reports this file.
#ifndef PORTKIT_CHECKS_SYMLINK_CALLS_H
#define PORTKIT_CHECKS_SYMLINK_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "check.h"

namespace symlink_calls {

// Expects S(CONTENTS, NAME) to fail with one of the errno values given.
template <class Make>
void expect_failure(Make make, const char *contents, const std::string &name,
                    std::initializer_list<int> errnos) {
  errno = 0;
  REQUIRE(make(contents, name.c_str()) == -1);
  bool listed = false;
  for (const int e : errnos) listed |= errno == e;
  REQUIRE(listed);
}

// Returns 0, or 77 when symbolic links cannot be made (the skip message is
// written when REPORT_SKIP); nothing is left behind either way.
template <class Make> int check(Make make, check::scratch_prefix prefix, bool report_skip) {
  const std::string p = prefix.c_str();
  const std::string link1 = p + "link1", link2 = p + "link2", dir = p + "dir", file = p + "file";

  if (make("nowhere", link1.c_str()) != 0) {
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }

  // Empty contents may be refused or accepted.
  errno = 0;
  const int empty = make("", link2.c_str());
  if (empty == -1) {
    REQUIRE(errno == ENOENT || errno == EINVAL);
  } else {
    REQUIRE(empty == 0);
    REQUIRE(unlink(link2.c_str()) == 0);
  }
  expect_failure(make, "nowhere", "", {ENOENT});
  expect_failure(make, "nowhere", ".", {EEXIST, EINVAL});
  expect_failure(make, "somewhere", link1, {EEXIST});
  expect_failure(make, "nowhere", link2 + "/", {ENOTDIR, ENOENT});

  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  expect_failure(make, "nowhere", dir, {EEXIST});
  expect_failure(make, "nowhere", dir + "/", {EEXIST, EINVAL});
  const int fd = creat(file.c_str(), 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);
  expect_failure(make, "nowhere", file, {EEXIST});
  expect_failure(make, "nowhere", file + "/", {EEXIST, ENOTDIR, ENOENT});

  // A trailing slash on a dangling link must not create the link's target.
  REQUIRE(unlink(link1.c_str()) == 0);
  REQUIRE(make(link2.c_str(), link1.c_str()) == 0);
  expect_failure(make, (p + "nowhere").c_str(), link1 + "/", {EEXIST, ENOTDIR, ENOENT});
  errno = 0;
  REQUIRE(unlink(link2.c_str()) == -1);
  REQUIRE(errno == ENOENT);

  REQUIRE(rmdir(dir.c_str()) == 0);
  REQUIRE(unlink(file.c_str()) == 0);
  REQUIRE(unlink(link1.c_str()) == 0);
  return 0;
}

} // namespace symlink_calls

#endif
