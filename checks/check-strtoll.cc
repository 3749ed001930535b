// check-strtoll: strtoll in base 10 over the shared table of conversions.
#include <stdlib.h>

#include "strto-cases.h"

int main() {
  strto_cases::run<long long>(strtoll);
  return 0;
}
