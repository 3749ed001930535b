// The link-reading check routine: how a readlink-style function F(name,
// buffer, size) treats missing names, non-links, trailing slashes and short
// buffers, and that failed calls leave the buffer alone. A failed
// expectation here reports this file.
#ifndef PORTKIT_CHECKS_READLINK_CALLS_H
#define PORTKIT_CHECKS_READLINK_CALLS_H

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "check.h"

namespace readlink_calls {

// Returns 0, or 77 when symbolic links cannot be made (the skip message is
// written when REPORT_SKIP); nothing is left behind either way.
template <class Read> int check(Read read_fn, check::scratch_prefix prefix, bool report_skip) {
  const std::string p = prefix.c_str();
  const std::string file = p + "file", dir = p + "dir", link = p + "link", link2 = p + "link2";
  char buf[80];
  memset(buf, 0xff, sizeof buf);

  for (const char *name : {"no_such", "no_such/"}) {
    errno = 0;
    REQUIRE(read_fn(name, buf, sizeof buf) == -1);
    REQUIRE(errno == ENOENT);
  }
  errno = 0;
  REQUIRE(read_fn("", buf, sizeof buf) == -1);
  REQUIRE(errno == ENOENT || errno == EINVAL);
  for (const char *name : {".", "./"}) {
    errno = 0;
    REQUIRE(read_fn(name, buf, sizeof buf) == -1);
    REQUIRE(errno == EINVAL);
  }

  const int fd = creat(file.c_str(), 0600);
  REQUIRE(fd >= 0);
  REQUIRE(close(fd) == 0);
  errno = 0;
  REQUIRE(read_fn(file.c_str(), buf, sizeof buf) == -1);
  REQUIRE(errno == EINVAL);
  errno = 0;
  REQUIRE(read_fn((file + "/").c_str(), buf, sizeof buf) == -1);
  REQUIRE(errno == EINVAL || errno == ENOTDIR);

  if (symlink(dir.c_str(), link.c_str()) != 0) {
    REQUIRE(unlink(file.c_str()) == 0);
    if (report_skip)
      return check::skip("skipping test: symlinks not supported on this file system\n");
    return check::kSkip;
  }
  REQUIRE(mkdir(dir.c_str(), 0700) == 0);
  // A trailing slash names the directory the link leads to, not the link.
  errno = 0;
  REQUIRE(read_fn((link + "/").c_str(), buf, sizeof buf) == -1);
  REQUIRE(errno == EINVAL);

  REQUIRE(symlink(link.c_str(), link2.c_str()) == 0);
  errno = 0;
  REQUIRE(read_fn((link2 + "/").c_str(), buf, sizeof buf) == -1);
  REQUIRE(errno == EINVAL);
  REQUIRE(unlink(link2.c_str()) == 0);

  REQUIRE(symlink(file.c_str(), link2.c_str()) == 0);
  errno = 0;
  REQUIRE(read_fn((link2 + "/").c_str(), buf, sizeof buf) == -1);
  REQUIRE(errno == EINVAL || errno == ENOTDIR);
  REQUIRE(unlink(file.c_str()) == 0);
  REQUIRE(unlink(link2.c_str()) == 0);

  for (const unsigned char byte : buf) REQUIRE(byte == 0xff);

  // The platform's own readlink with a one-byte buffer: truncation or
  // ERANGE, but nothing written beyond the byte.
  errno = 0;
  const ssize_t one = readlink(link.c_str(), buf, 1);
  if (one == -1) {
    REQUIRE(errno == ERANGE);
    REQUIRE(static_cast<unsigned char>(buf[0]) == 0xff);
  } else {
    REQUIRE(one == 1);
    REQUIRE(buf[0] == p[0]);
  }
  REQUIRE(static_cast<unsigned char>(buf[1]) == 0xff);

  // Exactly the contents' length: all of them, and no NUL after.
  const size_t len = dir.size();
  REQUIRE(read_fn(link.c_str(), buf, len) == static_cast<ssize_t>(len));
  REQUIRE(memcmp(buf, dir.c_str(), len) == 0);
  REQUIRE(static_cast<unsigned char>(buf[len]) == 0xff);
  REQUIRE(read_fn(link.c_str(), buf, sizeof buf) == static_cast<ssize_t>(len));
  REQUIRE(memcmp(buf, dir.c_str(), len) == 0);
  REQUIRE(buf[len] == '\0' || static_cast<unsigned char>(buf[len]) == 0xff);

  REQUIRE(rmdir(dir.c_str()) == 0);
  REQUIRE(unlink(link.c_str()) == 0);
  return 0;
}

} // namespace readlink_calls

#endif
