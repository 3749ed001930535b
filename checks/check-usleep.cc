// check-usleep: a one-second usleep lets the clock pass a second boundary,
// and usleep(0) returns at once.
#include <time.h>
#include <unistd.h>

#include "check.h"

int main() {
  const time_t start = time(nullptr);
  REQUIRE(usleep(1000000) == 0);
  REQUIRE(time(nullptr) > start);
  REQUIRE(usleep(0) == 0);
  return 0;
}
