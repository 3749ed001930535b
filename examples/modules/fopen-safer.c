/* fopen-safer: a short example, compiled and run by make test. */
#include <portkit/fopen-safer.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  close(STDIN_FILENO);
  FILE *f = fopen_safer("/dev/null", "r"); /* never on descriptor 0, 1 or 2 */
  if (f == NULL) return 1;
  int fd = fileno(f);
  fclose(f);
  return fd < 3;
}
