// check-xstrtoimax: converts each argument with xstrtoimax (base 0, suffixes
// "bckMw0") and prints "ARG->VALUE (REST)"; the first failure is reported
// as the argument of option X and ends the program with status 1.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

#include <portkit/xstrtoimax.h>

#include "xstrto-suffix-check.h"

int main(int argc, char **argv) {
  return suffix_check::run<intmax_t>(argc, argv, xstrtoimax,
                                     [](const char *arg, intmax_t value, const char *rest) {
                                       printf("%s->%" PRIdMAX " (%s)\n", arg, value, rest);
                                     });
}
