/* freadseek: a short example, compiled and run by make test. */
#include <portkit/freadseek.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("header:body", f);
  rewind(f);
  /* Skip 7 bytes as if read: from the buffer, else one seek. */
  int ok = freadseek(f, 7) == 0 && getc(f) == 'b';
  fclose(f);
  return !ok;
}
