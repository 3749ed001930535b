/*
 * Opens /dev/null for reading and expects a descriptor above 2.
 */
#include <portkit/fcntl.h>
#include <portkit/open-safer.h>
#include <unistd.h>

int main(void) {
  const int fd = open_safer("/dev/null", O_RDONLY);
  return fd > 2 && close(fd) == 0 ? 0 : 1;
}
