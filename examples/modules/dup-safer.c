/* dup-safer: a short example, compiled and run by make test. */
#include <portkit/dup-safer.h>
#include <unistd.h>

int main(void) {
  int fd = dup_safer(STDIN_FILENO); /* never 0, 1 or 2 */
  if (fd < 3) return 1;
  close(fd);
  return 0;
}
