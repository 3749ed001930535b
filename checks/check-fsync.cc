// check-fsync: fsync's errors on odd descriptors, and success on a written
// file and on a read-only descriptor.
#include <fcntl.h>
#include <unistd.h>

#include "check.h"
#include "sync-calls.h"

int main() {
  constexpr char kFile[] = "check-fsync.txt";
  REQUIRE(close(sync_calls::check(fsync, kFile)) == 0);

  const int fd = open(kFile, O_RDONLY);
  REQUIRE(fd >= 0);
  char byte;
  REQUIRE(read(fd, &byte, 1) == 1);
  REQUIRE(fsync(fd) == 0);
  REQUIRE(close(fd) == 0);

  REQUIRE(unlink(kFile) == 0);
  return 0;
}
