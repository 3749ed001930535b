// check-strtoimax: strtoimax in base 10 over the shared table of conversions.
#include <inttypes.h>

#include "strto-cases.h"

int main() {
  strto_cases::run<intmax_t>(strtoimax);
  return 0;
}
