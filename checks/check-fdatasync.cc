// check-fdatasync: fdatasync's errors on odd descriptors, and success on a
// written file.
#include <unistd.h>

#include "check.h"
#include "sync-calls.h"

int main() {
  constexpr char kFile[] = "check-fdatasync.txt";
  REQUIRE(close(sync_calls::check(fdatasync, kFile)) == 0);
  REQUIRE(unlink(kFile) == 0);
  return 0;
}
