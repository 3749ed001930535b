// check-xstrtoimax: converts each argument with xstrtoimax (base 0, suffixes
// "bckMw0") and prints "ARG->VALUE (REST)"; the first failure is reported
// as the argument of option X and ends the program with status 1.
#include <stdint.h>
#include <stdio.h>

#include <type_traits>

#include <portkit/xstrtoimax.h>

#include "xstrto-suffix-check.h"

// The line format names long, which is what intmax_t is on this host.
static_assert(std::is_same_v<intmax_t, long>);

int main(int argc, char **argv) {
  return suffix_check::run<intmax_t>(argc, argv, xstrtoimax,
                                     [](const char *arg, intmax_t value, const char *rest) {
                                       printf("%s->%ld (%s)\n", arg, value, rest);
                                     });
}
