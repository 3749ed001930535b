// check-strtoumax: strtoumax in base 10 over the shared table of conversions.
#include <inttypes.h>

#include "strto-cases.h"

int main() {
  strto_cases::run<uintmax_t>(strtoumax);
  return 0;
}
