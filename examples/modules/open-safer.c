/* open-safer: a short example, compiled and run by make test. */
#include <portkit/open-safer.h>
#include <fcntl.h>
#include <unistd.h>

int main(void) {
  close(STDOUT_FILENO); /* a program started with a closed standard descriptor */
  int fd = open_safer("/dev/null", O_WRONLY);
  if (fd < 3) return 1; /* a plain open would have returned 1 */
  close(fd);
  return 0;
}
