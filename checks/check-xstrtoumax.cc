// check-xstrtoumax: converts each argument with xstrtoumax (base 0, suffixes
// "bckMw0") and prints "ARG->VALUE (REST)"; the first failure is reported
// as the argument of option X and ends the program with status 1.
#include <stdint.h>
#include <stdio.h>

#include <type_traits>

#include <portkit/xstrtoumax.h>

#include "xstrto-suffix-check.h"

// The line format names unsigned long, which is what uintmax_t is on this host.
static_assert(std::is_same_v<uintmax_t, unsigned long>);

int main(int argc, char **argv) {
  return suffix_check::run<uintmax_t>(argc, argv, xstrtoumax,
                                      [](const char *arg, uintmax_t value, const char *rest) {
                                        printf("%s->%lu (%s)\n", arg, value, rest);
                                      });
}
