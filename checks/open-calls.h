// The open-call check routine: how an open function treats missing names,
// trailing slashes, directories, /dev/null, O_NONBLOCK and symbolic links.
// Shared by the programs that check a replacement of open, so a failed
// expectation here reports this file.
#ifndef PORTKIT_CHECKS_OPEN_CALLS_H
#define PORTKIT_CHECKS_OPEN_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "check.h"

namespace open_calls {

// OPEN is called as open(name, flags[, mode]); PREFIX names the scratch
// entries ("file", "link"). Returns 0, or 77 when symbolic links cannot be
// made (the skip message is written when REPORT_SKIP), with nothing left
// behind in either case.
template <class Open> int check(Open open_fn, check::scratch_prefix prefix, bool report_skip) {
  const std::string file = std::string(prefix.c_str()) + "file";
  const std::string link = std::string(prefix.c_str()) + "link";

  // A link left by an aborted run would make the symlink below fail and
  // turn every later run into a skip.
  unlink(file.c_str());
  unlink(link.c_str());

  errno = 0;
  REQUIRE(open_fn("nonexist.ent/", O_CREAT, 0600) == -1);
  REQUIRE(errno == ENOTDIR || errno == EISDIR || errno == ENOENT || errno == EINVAL);

  int fd = open_fn(file.c_str(), O_CREAT, 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);

  errno = 0;
  REQUIRE(open_fn((file + "/").c_str(), O_RDONLY) == -1);
  REQUIRE(errno == ENOTDIR || errno == EISDIR || errno == EINVAL);

  errno = 0;
  REQUIRE(open_fn(".", O_WRONLY) == -1);
  REQUIRE(errno == EISDIR || errno == EACCES);

  char byte;
  fd = open_fn("/dev/null", O_RDONLY);
  REQUIRE(fd >= 0);
  REQUIRE(read(fd, &byte, 1) == 0);
  REQUIRE(close(fd) == 0);

  fd = open_fn("/dev/null", O_WRONLY);
  REQUIRE(fd >= 0);
  REQUIRE(write(fd, "c", 1) == 1);
  REQUIRE(close(fd) == 0);

  fd = open_fn(file.c_str(), O_NONBLOCK);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);

  if (symlink(file.c_str(), link.c_str()) != 0) {
    REQUIRE(unlink(file.c_str()) == 0);
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }

  errno = 0;
  REQUIRE(open_fn((link + "/").c_str(), O_RDONLY) == -1);
  REQUIRE(errno == ENOTDIR);

  fd = open_fn(link.c_str(), O_RDONLY);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);

  REQUIRE(unlink(file.c_str()) == 0);
  REQUIRE(unlink(link.c_str()) == 0);
  return 0;
}

} // namespace open_calls

#endif
