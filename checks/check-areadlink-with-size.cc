// check-areadlink-with-size: areadlink_with_size on missing names,
// non-links, trailing slashes, and with size hints far off the mark.
#include <portkit/areadlink-with-size.h>

#include "areadlink-calls.h"
#include "check.h"

int main() {
  constexpr check::scratch_prefix kPrefix = "check-areadlink-with-size.t";
  check::remove_leftovers(kPrefix);
  return areadlink_calls::check(areadlink_with_size, kPrefix, true);
}
