/* fflush: a short example, compiled and run by make test. */
#include <portkit/fflush.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("abc", f);
  rewind(f);
  int c = getc(f);
  ungetc(c, f);
  /* The position the reader saw (0, after the push-back) survives the flush. */
  if (rpl_fflush(f) != 0) return 1;
  long pos = ftell(f);
  fclose(f);
  return pos != 0;
}
