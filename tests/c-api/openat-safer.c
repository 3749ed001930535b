/*
 * Opens /dev/null for writing and expects a descriptor above 2.
 */
#include <portkit/fcntl.h>
#include <portkit/openat-safer.h>
#include <unistd.h>

int main(void) {
  const int fd = openat_safer(AT_FDCWD, "/dev/null", O_WRONLY);
  return fd > 2 && close(fd) == 0 ? 0 : 1;
}
