// check-areadlinkat: areadlinkat relative to the current directory and to a
// directory descriptor, also after the current directory has moved.
#include <portkit/areadlinkat.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "areadlink-calls.h"
#include "check.h"

namespace {

// Runs the shared link checks twice, first against the current directory and then through a
// descriptor for it, and expects the same result. It then changes directory to show which
// directory a relative name is looked up in.
constexpr check::scratch_prefix kPrefix = "check-areadlinkat.t";
// A global, because the shared routine passes its reader only a name and a size.
int dfd = AT_FDCWD;

char *do_areadlinkat(const char *name, size_t) { return areadlinkat(dfd, name); }

} // namespace

int main() {
  check::remove_leftovers(kPrefix);

  const int result = areadlink_calls::check(do_areadlinkat, kPrefix, false);
  dfd = open(".", O_RDONLY);
  REQUIRE(dfd >= 0);
  REQUIRE(areadlink_calls::check(do_areadlinkat, kPrefix, false) == result);
  if (result == check::kSkip) {
    const int status = check::skip("skipping test: symlinks not supported on this file system\n");
    REQUIRE(close(dfd) == 0);
    return status;
  }

  // Found through the descriptor though the current directory has moved.
  const std::string p = kPrefix.c_str();
  const std::string link = p + "link", dir = p + "dir";
  REQUIRE(symlink("nowhere", link.c_str()) == 0);
  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  REQUIRE(chdir(dir.c_str()) == 0);
  char *contents = areadlinkat(dfd, link.c_str());
  REQUIRE(contents != nullptr);
  REQUIRE(strcmp(contents, "nowhere") == 0);
  free(contents);
  errno = 0;
  // The name is relative, so the bad descriptor has to be used and the call fails.
  REQUIRE(areadlinkat(-1, link.c_str()) == nullptr);
  REQUIRE(errno == EBADF);
  errno = 0;
  // The current directory is now the new one, which holds no such link.
  REQUIRE(areadlinkat(AT_FDCWD, link.c_str()) == nullptr);
  REQUIRE(errno == ENOENT);

  // The names to remove are relative to the starting directory.
  REQUIRE(chdir("..") == 0);
  REQUIRE(rmdir(dir.c_str()) == 0);
  REQUIRE(unlink(link.c_str()) == 0);
  REQUIRE(close(dfd) == 0);
  return result;
}
