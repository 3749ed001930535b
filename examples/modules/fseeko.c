/* fseeko: a short example, compiled and run by make test. */
#include <portkit/fseeko.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("0123456789", f);
  /* Nothing buffered after the flush: the seek goes straight to the descriptor. */
  if (fflush(f) != 0 || rpl_fseeko(f, 4, SEEK_SET) != 0) return 1;
  int c = getc(f);
  fclose(f);
  return c != '4';
}
