/* getndelim2: a short example, compiled and run by make test. */
#include <portkit/getndelim2.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("one,two;three", f);
  rewind(f);
  char *line = NULL;
  size_t size = 0;
  ssize_t n;
  int records = 0;
  /* Records end at ',' or ';'; none may grow the buffer beyond 1024 bytes. */
  while ((n = getndelim2(&line, &size, 0, 1024, ',', ';', f)) > 0) records++;
  free(line); /* the caller's, even after the last call */
  fclose(f);
  return records != 3;
}
