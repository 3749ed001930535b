// check-remove: remove on files, directories, trailing slashes and symbolic
// links, which it removes without touching what they point to.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "check.h"

namespace {

// Requires remove to fail with one of the listed errno values, as systems differ in which they
// report. main uses this for the refusals and calls remove directly where it must succeed, working
// through a directory, a link to it, a link to itself and a link to a plain file. The steps share
// a few names, so each stage has to delete what it made before the next reuses them.
void expect_failure(const std::string &name, std::initializer_list<int> errnos) {
  errno = 0;
  REQUIRE(remove(name.c_str()) == -1);
  bool listed = false;
  for (const int e : errnos) listed |= errno == e;
  REQUIRE(listed);
}

void make_file(const std::string &name) {
  const int fd = creat(name.c_str(), 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);
}

} // namespace

int main() {
  constexpr check::scratch_prefix kPrefix = "check-remove.t";
  check::remove_leftovers(kPrefix);
  const std::string p = kPrefix.c_str();
  const std::string dir = p + "dir", file = p + "dir/file", link = p + "link";

  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  make_file(file);
  for (const char *name : {"", "nosuch", "nosuch/"}) expect_failure(name, {ENOENT});
  expect_failure(".", {EBUSY, EINVAL});
  // Only the failure matters here; errno is left open.
  for (const char *name : {"..", "/", "///"}) REQUIRE(remove(name) == -1);
  expect_failure(file + "/", {ENOTDIR});
  expect_failure(dir, {ENOTEMPTY, EEXIST});
  // Empties the directory, so the next refusal is due to the "/.//" ending and the plain remove
  // can then succeed.
  REQUIRE(remove(file.c_str()) == 0);
  expect_failure(dir + "/.//", {EBUSY, EEXIST, EINVAL});
  REQUIRE(remove(dir.c_str()) == 0);

  if (symlink(dir.c_str(), link.c_str()) != 0)
    return check::skip("skipping test: symlinks not supported on this file system\n");
  // Through a trailing slash either the directory goes or nothing does.
  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  // If the call succeeds, the directory must be gone and the link dangling. If it fails, the
  // directory must still be there to remove.
  if (remove((link + "/").c_str()) == 0) {
    struct stat st;
    errno = 0;
    REQUIRE(stat(link.c_str(), &st) == -1);
    REQUIRE(errno == ENOENT);
  } else {
    REQUIRE(remove(dir.c_str()) == 0);
  }
  struct stat st;
  // The target is gone on both paths, so stat would fail; lstat examines the link itself.
  REQUIRE(lstat(link.c_str(), &st) == 0);
  REQUIRE(S_ISLNK(st.st_mode));
  REQUIRE(remove(link.c_str()) == 0);

  const std::string loop = p + "loop";
  REQUIRE(symlink(loop.c_str(), loop.c_str()) == 0);
  expect_failure(loop + "/", {ENOTDIR, ELOOP});
  REQUIRE(remove(loop.c_str()) == 0);

  const std::string plain = p + "file";
  make_file(plain);
  REQUIRE(symlink(plain.c_str(), link.c_str()) == 0);
  expect_failure(link + "/", {ENOTDIR});
  REQUIRE(remove(link.c_str()) == 0);
  // Succeeds only if removing the link left its target in place.
  REQUIRE(remove(plain.c_str()) == 0);
  return 0;
}
