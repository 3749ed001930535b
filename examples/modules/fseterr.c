/* fseterr: a short example, compiled and run by make test. */
#include <portkit/fseterr.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fseterr(f); /* as a failed write would leave it */
  int set = ferror(f);
  clearerr(f);
  int cleared = !ferror(f);
  fclose(f);
  return !(set && cleared);
}
