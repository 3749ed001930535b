/* freadptr: a short example, compiled and run by make test. */
#include <portkit/freadptr.h>
#include <portkit/freadseek.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("key=value\n", f);
  rewind(f);
  getc(f);
  size_t n;
  const char *p = freadptr(f, &n); /* the buffered bytes, not copied */
  int ok =
      p != NULL && n == 9 && memcmp(p, "ey=", 3) == 0 && freadseek(f, 3) == 0 && getc(f) == 'v';
  fclose(f);
  return !ok;
}
