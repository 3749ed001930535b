/*
 * Duplicates standard input and expects a descriptor above the standard three.
 */
#include <portkit/dup-safer.h>
#include <unistd.h>

int main(void) {
  const int fd = dup_safer(STDIN_FILENO);
  return fd > 2 && close(fd) == 0 ? 0 : 1;
}
