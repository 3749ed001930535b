/* freadahead: a short example, compiled and run by make test. */
#include <portkit/freadahead.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("hello", f);
  rewind(f);
  getc(f);
  size_t ahead = freadahead(f); /* "ello" is buffered */
  fclose(f);
  return ahead != 4;
}
