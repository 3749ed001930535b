// check-unlink: unlink on missing names, directories, trailing slashes and
// symbolic links.
#include <unistd.h>

#include "check.h"
#include "unlink-calls.h"

int main() {
  constexpr check::scratch_prefix kPrefix = "check-unlink.t";
  check::remove_leftovers(kPrefix);
  return unlink_calls::check(unlink, kPrefix, true);
}
