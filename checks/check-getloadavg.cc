// check-getloadavg [INTERVAL]: the load averages are plausible. With an
// argument they are printed, and with a non-zero INTERVAL the check repeats
// every INTERVAL seconds until it is stopped.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "getloadavg-avg.h"

namespace {

// Ends the program with the number of minutes as its status when VALUE
// cannot be a load average.
void check_avg(int minutes, bool printing, double value) {
  const loadavg::verdict v = loadavg::judge(value);
  if (printing) {
    printf("%d-minute: %f  ", minutes, value);
  } else if (v.warn == loadavg::warning::low) {
    printf("suspiciously low %d-minute average: %f\n", minutes, value);
  } else if (v.warn == loadavg::warning::high) {
    printf("suspiciously high %d-minute average: %f\n", minutes, value);
  }
  if (v.fatal) exit(minutes);
}

} // namespace

int main(int argc, char **argv) {
  const long interval = argc > 1 ? strtol(argv[1], nullptr, 10) : 0;
  const bool printing = argc > 1;

  for (;;) {
    double avg[3];
    const int loads = getloadavg(avg, 3);
    if (loads < 0) {
      if (errno == ENOENT || errno == ENOSYS || errno == EOPNOTSUPP) {
        perror("Skipping test; load average not supported");
        return 77;
      }
      return 1;
    }
    // A result of 0 filled nothing: there is no average to look at.
    if (loads > 0) {
      check_avg(1, printing, avg[0]);
      if (loads > 1) check_avg(5, printing, avg[1]);
      if (loads > 2) check_avg(15, printing, avg[2]);
      if (printing) putchar('\n');
    }
    if (interval == 0) return 0;
    fflush(stdout);
    sleep(static_cast<unsigned>(interval));
  }
}
