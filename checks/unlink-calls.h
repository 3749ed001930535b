// The entry-removal check routine: an unlink-style function U(name) on
// missing names, directories, trailing slashes and symbolic links. A failed
// expectation here reports this file.
#ifndef PORTKIT_CHECKS_UNLINK_CALLS_H
#define PORTKIT_CHECKS_UNLINK_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "check.h"

namespace unlink_calls {

template <class Remove> void expect_failure(Remove remove_fn, const std::string &name, int e) {
  errno = 0;
  REQUIRE(remove_fn(name.c_str()) == -1);
  REQUIRE(errno == e);
}

// Returns 0, or 77 when symbolic links cannot be made (the skip message is
// written when REPORT_SKIP); nothing is left behind either way.
template <class Remove>
int check(Remove remove_fn, check::scratch_prefix prefix, bool report_skip) {
  const std::string p = prefix.c_str();
  const std::string dir = p + "dir", file = p + "dir/file", dir1 = p + "dir1", link = p + "link";

  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  const int fd = creat(file.c_str(), 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);

  expect_failure(remove_fn, "", ENOENT);
  expect_failure(remove_fn, p + "nosuch", ENOENT);
  expect_failure(remove_fn, p + "nosuch/", ENOENT);
  // Directories are never removed by this call, whatever errno says.
  for (const std::string &name : {std::string("."), std::string(".."), std::string("/"), dir})
    REQUIRE(remove_fn(name.c_str()) == -1);
  REQUIRE(mkdir(dir1.c_str(), 0700) == 0);
  REQUIRE(remove_fn(dir1.c_str()) == -1);
  REQUIRE(rmdir(dir1.c_str()) == 0);
  expect_failure(remove_fn, file + "/", ENOTDIR);

  if (symlink(dir.c_str(), link.c_str()) != 0) {
    REQUIRE(remove_fn(file.c_str()) == 0);
    REQUIRE(rmdir(dir.c_str()) == 0);
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }
  // With a slash the name is the directory; without, the link itself.
  REQUIRE(remove_fn((link + "/").c_str()) == -1);
  REQUIRE(remove_fn(link.c_str()) == 0);

  REQUIRE(symlink(file.c_str(), link.c_str()) == 0);
  expect_failure(remove_fn, link + "/", ENOTDIR);
  // Removing the link leaves the file it points to.
  REQUIRE(remove_fn(link.c_str()) == 0);
  REQUIRE(remove_fn(file.c_str()) == 0);
  REQUIRE(rmdir(dir.c_str()) == 0);
  return 0;
}

} // namespace unlink_calls

#endif
