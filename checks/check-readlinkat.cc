// check-readlinkat: readlinkat relative to the current directory and to a
// directory descriptor, also after the current directory has moved.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "check.h"
#include "readlink-calls.h"

namespace {

// Runs the shared readlink checks through readlinkat twice, first with AT_FDCWD and then with a
// descriptor for the same directory, and requires equal results. It then moves to the parent
// directory to show that the two ways of naming a directory part company there.
constexpr check::scratch_prefix kPrefix = "check-readlinkat.t";
// Read by do_readlink on each call, so assigning it redirects the shared checks.
int dfd = AT_FDCWD;

ssize_t do_readlink(const char *name, char *buffer, size_t size) {
  return readlinkat(dfd, name, buffer, size);
}

} // namespace

int main() {
  check::remove_leftovers(kPrefix);
  char buf[80];

  for (const int bad : {-1, 99}) {
    errno = 0;
    REQUIRE(readlinkat(bad, "foo", buf, sizeof buf) == -1);
    REQUIRE(errno == EBADF);
  }

  const int result = readlink_calls::check(do_readlink, kPrefix, false);
  dfd = openat(AT_FDCWD, ".", O_RDONLY);
  REQUIRE(dfd >= 0);
  REQUIRE(readlink_calls::check(do_readlink, kPrefix, false) == result);

  // The descriptor keeps naming the scratch directory after chdir.
  constexpr char kContents[] = "don't matter!";
  // Leaves out the terminating NUL, which readlinkat neither counts nor writes; hence strncmp
  // below.
  constexpr ssize_t kLen = sizeof kContents - 1;
  const std::string link = std::string(kPrefix.c_str()) + "link";
  REQUIRE(symlinkat(kContents, AT_FDCWD, link.c_str()) == 0);
  errno = 0;
  REQUIRE(symlinkat(kContents, dfd, link.c_str()) == -1);
  REQUIRE(errno == EEXIST);
  REQUIRE(chdir("..") == 0);
  errno = 0;
  // The link is not in the parent, so only the lookup through dfd can still find it.
  REQUIRE(readlinkat(AT_FDCWD, link.c_str(), buf, sizeof buf) == -1);
  REQUIRE(errno == ENOENT);
  REQUIRE(readlinkat(dfd, link.c_str(), buf, sizeof buf) == kLen);
  REQUIRE(strncmp(buf, kContents, kLen) == 0);
  REQUIRE(unlinkat(dfd, link.c_str(), 0) == 0);
  // Created while the current directory is the parent; the EEXIST after fchdir shows that it
  // landed in dfd's directory.
  REQUIRE(symlinkat(kContents, dfd, link.c_str()) == 0);
  REQUIRE(fchdir(dfd) == 0);
  errno = 0;
  REQUIRE(symlinkat(kContents, AT_FDCWD, link.c_str()) == -1);
  REQUIRE(errno == EEXIST);
  for (const int dir : {AT_FDCWD, dfd}) {
    // Spoils the text of the previous read, so a stale buffer cannot pass the comparison.
    buf[0] = '\0';
    REQUIRE(readlinkat(dir, link.c_str(), buf, sizeof buf) == kLen);
    REQUIRE(strncmp(buf, kContents, kLen) == 0);
  }
  REQUIRE(unlink(link.c_str()) == 0);
  REQUIRE(close(dfd) == 0);

  if (result == check::kSkip)
    return check::skip("skipping test: symlinks not supported on this file system\n");
  return result;
}
