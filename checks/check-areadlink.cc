// check-areadlink: areadlink on missing names, non-links, trailing slashes
// and a link to a directory.
#include <portkit/areadlink.h>

#include <stddef.h>

#include "areadlink-calls.h"
#include "check.h"

namespace {

constexpr check::scratch_prefix kPrefix = "check-areadlink.t";

char *do_areadlink(const char *name, size_t) { return areadlink(name); }

} // namespace

int main() {
  check::remove_leftovers(kPrefix);
  return areadlink_calls::check(do_areadlink, kPrefix, true);
}
