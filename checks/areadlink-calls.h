// The allocating link-reading check routine: a reader G(name, size hint)
// that returns the contents in malloc'ed memory, on missing names,
// non-links, trailing slashes and size hints far off the mark. A failed
// expectation here reports this file.
#ifndef PORTKIT_CHECKS_AREADLINK_CALLS_H
#define PORTKIT_CHECKS_AREADLINK_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "check.h"

namespace areadlink_calls {

// Expects G(NAME, 1) to fail with E1 or E2.
template <class Read> void expect_failure(Read read_fn, const char *name, int e1, int e2) {
  errno = 0;
  REQUIRE(read_fn(name, 1) == nullptr);
  REQUIRE(errno == e1 || errno == e2);
}

// Returns 0, or 77 when symbolic links cannot be made (the skip message is
// written when REPORT_SKIP); nothing is left behind either way.
template <class Read> int check(Read read_fn, check::scratch_prefix prefix, bool report_skip) {
  const std::string p = prefix.c_str();
  const std::string file = p + "file", dir = p + "dir", link = p + "link";

  expect_failure(read_fn, "no_such", ENOENT, ENOENT);
  expect_failure(read_fn, "no_such/", ENOENT, ENOENT);
  expect_failure(read_fn, "", ENOENT, EINVAL);
  expect_failure(read_fn, ".", EINVAL, EINVAL);
  expect_failure(read_fn, "./", EINVAL, EINVAL);

  const int fd = creat(file.c_str(), 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);
  expect_failure(read_fn, file.c_str(), EINVAL, EINVAL);
  expect_failure(read_fn, (file + "/").c_str(), EINVAL, ENOTDIR);
  REQUIRE(unlink(file.c_str()) == 0);

  if (symlink(dir.c_str(), link.c_str()) != 0) {
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }
  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  expect_failure(read_fn, (link + "/").c_str(), EINVAL, EINVAL);
  // A hint far too small and one far too large give the same contents.
  for (const size_t hint : {size_t{1}, size_t{10000000}}) {
    char *contents = read_fn(link.c_str(), hint);
    REQUIRE(contents != nullptr);
    REQUIRE(strcmp(contents, dir.c_str()) == 0);
    free(contents);
  }
  REQUIRE(rmdir(dir.c_str()) == 0);
  REQUIRE(unlink(link.c_str()) == 0);
  return 0;
}

} // namespace areadlink_calls

#endif
