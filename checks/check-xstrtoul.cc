// check-xstrtoul: converts each argument with xstrtoul (base 0, suffixes
// "bckMw0") and prints "ARG->VALUE (REST)"; the first failure is reported
// as the argument of option X and ends the program with status 1.
#include <stdio.h>

#include <portkit/xstrtoul.h>

#include "xstrto-suffix-check.h"

int main(int argc, char **argv) {
  return suffix_check::run<unsigned long>(
      argc, argv, xstrtoul, [](const char *arg, unsigned long value, const char *rest) {
        printf("%s->%lu (%s)\n", arg, value, rest);
      });
}
