/* xstrtoumax: a short example, compiled and run by make test. */
#include <portkit/xstrtoumax.h>

int main(void) {
  uintmax_t n;
  char *end;
  strtol_error e = xstrtoumax("16kBx", &end, 10, &n, "k0");
  /* "16kB" (16000) converted, then a character that is no suffix. */
  return e != XSTRTOL_INVALID_SUFFIX || n != 16000;
}
