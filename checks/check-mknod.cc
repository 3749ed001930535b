// check-mknod: mknod making a named fifo, on existing names, trailing
// slashes and a dangling link.
#include <sys/stat.h>

#include "check.h"
#include "mknod-calls.h"

namespace {
int make_fifo(const char *name, mode_t mode) { return mknod(name, mode | S_IFIFO, 0); }
} // namespace

int main() {
  constexpr check::scratch_prefix kPrefix = "check-mknod.t";
  check::remove_leftovers(kPrefix);
  return mknod_calls::check(make_fifo, kPrefix, true);
}
