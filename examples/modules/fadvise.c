/* fadvise: a short example, compiled and run by make test. */
#include <portkit/fadvise.h>
#include <fcntl.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fadvise(f, POSIX_FADV_SEQUENTIAL); /* a hint: failures are ignored */
  fdadvise(fileno(f), 0, 0, POSIX_FADV_DONTNEED);
  fclose(f);
  return 0;
}
