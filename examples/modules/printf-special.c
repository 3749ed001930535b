/* printf-special: a short example, compiled and run by make test. */
#include <portkit/printf-parse.h>
#include <portkit/printf-special.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  printf_directive_list d;
  printf_arg_table a;
  if (printf_parse("%+8Lf", &d, &a) != 0) return 1;
  a.slots[0].a.a_longdouble = -HUGE_VALL; /* as printf_fetchargs would store it */
  char buf[PRINTF_SPECIAL_BUFSIZE];
  size_t len;
  int ok = 0;
  if (printf_special_wanted(&d.items[0], &a)) {
    char *s = printf_special_format(&d.items[0], &a, buf, &len);
    ok = s != NULL && strcmp(s, "    -inf") == 0;
    if (s != buf) free(s);
  }
  return !ok;
}
