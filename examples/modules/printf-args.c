/* printf-args: a short example, compiled and run by make test. */
#include <portkit/printf-args.h>
#include <portkit/printf-parse.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

static int fetch(const char *format, ...) {
  printf_directive_list d;
  printf_arg_table a;
  if (printf_parse(format, &d, &a) != 0) return -1;
  va_list ap;
  va_start(ap, format);
  int rc = printf_fetchargs(ap, &a);
  va_end(ap);
  /* Testing rc first keeps the slots unread after a failed fetch; the null string must arrive as
     the text "(NULL)". */
  int ok = rc == 0 && a.slots[0].a.a_int == 42 && strcmp(a.slots[1].a.a_string, "(NULL)") == 0;
  /* Inline arrays live inside d and a, so freeing them would be invalid. */
  if (d.items != d.inline_items) free(d.items);
  if (a.slots != a.inline_slots) free(a.slots);
  return ok ? 0 : -1;
}

/* The cast matters: a bare NULL may pass through the ellipsis as an integer. */
int main(void) { return fetch("%d %s", 42, (char *)NULL) != 0; }
