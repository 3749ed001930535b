/*
 * Takes one directive through parsing, argument fetching and special formatting, each stage using
 * what the one before it filled in.
 */
#include <portkit/isnanl.h>
#include <portkit/printf-args.h>
#include <portkit/printf-parse.h>
#include <portkit/printf-special.h>
#include <stdarg.h>
#include <string.h>

static int fetch(printf_arg_table *a, ...) {
  va_list ap;
  int rc;
  va_start(ap, a);
  rc = printf_fetchargs(ap, a);
  va_end(ap);
  return rc;
}

int main(void) {
  printf_directive_list d;
  printf_arg_table a;
  char buf[PRINTF_SPECIAL_BUFSIZE];
  size_t len;
  const char *text;
  /* Argument 1 is the width and argument 2 the long double, so one directive needs two slots. */
  if (printf_parse("%2$*1$Lf", &d, &a) != 0 || d.n_items != 1 || a.n_slots != 2) return 1;
  if (fetch(&a, 8, 0.0L) != 0 || a.slots[0].a.a_int != 8) return 1;
  if (!printf_special_wanted(&d.items[0], &a)) return 1;
  text = printf_special_format(&d.items[0], &a, buf, &len);
  /* The digits already take 8 characters, so a width of 8 adds no padding. */
  if (text != buf || len != 8 || strcmp(text, "0.000000") != 0) return 1;
  return rpl_isnanl(0.0L) == 0 ? 0 : 1;
}
