/* printf-parse: a short example, compiled and run by make test. */
#include <portkit/printf-parse.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  printf_directive_list d;
  printf_arg_table a;
  if (printf_parse("%2$s has %1$*3$d items", &d, &a) != 0) return 1;
  printf("%zu directives, %zu argument slots\n", d.n_items, a.n_slots);
  int ok = d.n_items == 2 && a.n_slots == 3 && d.items[1].width_slot == 2;
  if (d.items != d.inline_items) free(d.items);
  if (a.slots != a.inline_slots) free(a.slots);
  return !ok;
}
