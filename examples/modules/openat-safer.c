/* openat-safer: a short example, compiled and run by make test. */
#include <portkit/openat-safer.h>
#include <fcntl.h>
#include <unistd.h>

int main(void) {
  int dir = open("/dev", O_RDONLY | O_DIRECTORY);
  if (dir < 0) return 1;
  int fd = openat_safer(dir, "null", O_RDONLY | O_CLOEXEC);
  close(dir);
  if (fd < 3) return 1;
  close(fd);
  return 0;
}
