/* fcntl: a short example, compiled and run by make test. */
#include <portkit/fcntl.h>
#include <fcntl.h>
#include <unistd.h>

int main(void) {
  /* A close-on-exec duplicate at 10 or above, emulated where the kernel lacks the command. */
  int fd = rpl_fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
  if (fd < 10) return 1;
  int flags = rpl_fcntl(fd, F_GETFD);
  close(fd);
  return !(flags & FD_CLOEXEC);
}
