// check-strtoull: strtoull in base 10 over the shared table of conversions.
#include <stdlib.h>

#include "strto-cases.h"

int main() {
  strto_cases::run<unsigned long long>(strtoull);
  return 0;
}
