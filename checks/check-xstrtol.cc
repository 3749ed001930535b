// check-xstrtol: converts each argument with xstrtol (base 0, suffixes
// "bckMw0") and prints "ARG->VALUE (REST)"; the first failure is reported
// as the argument of option X and ends the program with status 1.
#include <stdio.h>

#include <portkit/xstrtol.h>

#include "xstrto-suffix-check.h"

int main(int argc, char **argv) {
  return suffix_check::run<long>(argc, argv, xstrtol,
                                 [](const char *arg, long value, const char *rest) {
                                   printf("%s->%ld (%s)\n", arg, value, rest);
                                 });
}
