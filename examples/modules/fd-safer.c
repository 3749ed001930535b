/* fd-safer: a short example, compiled and run by make test. */
#include <portkit/fd-safer.h>
#include <fcntl.h>
#include <unistd.h>

int main(void) {
  close(STDIN_FILENO);
  int fd = open("/dev/null", O_RDONLY); /* lands on 0, the lowest free one */
  fd = fd_safer(fd);                    /* moved to 3 or higher; 0 is closed again */
  if (fd < 3) return 1;
  close(fd);
  return 0;
}
