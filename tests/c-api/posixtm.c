/*
 * Parses a timestamp in UTC; one day and one second after the epoch is 86401.
 */
#include <portkit/posixtm.h>
#include <stdlib.h>

int main(void) {
  time_t t = 0;
  if (setenv("TZ", "UTC0", 1) != 0) return 1;
  if (!posixtime(&t, "197001020000.01",
                 TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR | TIMESTAMP_DOT_SECONDS))
    return 1;
  return t == 86401 ? 0 : 1;
}
