/*
 * Duplicates standard input to descriptor 10 or higher with close-on-exec set.
 */
#include <portkit/fcntl.h>
#include <unistd.h>

int main(void) {
  const int fd = rpl_fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
  if (fd < 10) return 1;
  if ((rpl_fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) return 1;
  return close(fd) == 0 ? 0 : 1;
}
