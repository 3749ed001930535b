/*
 * Gives valid and invalid advice and expects errno to stay zero.
 */
#include <portkit/fadvise.h>
#include <errno.h>

int main(void) {
  errno = 0;
  fadvise(stdin, POSIX_FADV_SEQUENTIAL);
  fadvise(NULL, POSIX_FADV_RANDOM);
  fdadvise(-1, 0, 0, 4242);
  return errno == 0 ? 0 : 1;
}
