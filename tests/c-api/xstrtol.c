/*
 * Parses a number whose size suffix is followed by a stray character.
 */
#include <portkit/xstrtol.h>

#include <stddef.h>
#include <string.h>

int main(void) {
  long v = 0;
  char *end = NULL;
  const char *s = "3MBx";
  strtol_error err = xstrtol(s, &end, 0, &v, "bkM0");
  /* MB multiplies by 1000 twice, so v is 3000000 even though the 'x' makes the suffix invalid. */
  return err == XSTRTOL_INVALID_SUFFIX && v == 3000000 && end == s + 3 && strcmp(end, "x") == 0 ? 0
                                                                                                : 1;
}
