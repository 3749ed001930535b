/* posixtm: a short example, compiled and run by make test. */
#include <portkit/posixtm.h>
#include <stdlib.h>
#include <time.h>

int main(void) {
  setenv("TZ", "UTC0", 1);
  time_t t;
  if (!posixtime(&t, "202612240735.30",
                 TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR | TIMESTAMP_DOT_SECONDS))
    return 1;
  /* February 30th does not exist: rejected. */
  return t != 1798097730 || posixtime(&t, "02301200", TIMESTAMP_YEAR_FIRST);
}
