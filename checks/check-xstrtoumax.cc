// check-xstrtoumax: converts each argument with xstrtoumax (base 0, suffixes
// "bckMw0") and prints "ARG->VALUE (REST)"; the first failure is reported
// as the argument of option X and ends the program with status 1.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

#include <portkit/xstrtoumax.h>

#include "xstrto-suffix-check.h"

int main(int argc, char **argv) {
  return suffix_check::run<uintmax_t>(argc, argv, xstrtoumax,
                                      [](const char *arg, uintmax_t value, const char *rest) {
                                        printf("%s->%" PRIuMAX " (%s)\n", arg, value, rest);
                                      });
}
