/* fclose: a short example, compiled and run by make test. */
#include <portkit/fclose.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fputs("data", f);
  /* Closed and freed in every case; EOF with errno when a step failed. */
  if (rpl_fclose(f) != 0) {
    perror("rpl_fclose");
    return 1;
  }
  return 0;
}
