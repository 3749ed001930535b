/* exitfail: a short example, compiled and run by make test. */
#include <portkit/exitfail.h>

int main(void) {
  /* The status fatal reporters such as xstrtol_fatal end the program with. */
  exit_failure = 2;
  return exit_failure != 2;
}
