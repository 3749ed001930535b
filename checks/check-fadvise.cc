// check-fadvise: the advice wrappers take good and bad arguments alike and
// return; there is nothing to observe but that.
#include <stdio.h>

#include <portkit/fadvise.h>

int main() {
  fadvise(stdin, POSIX_FADV_SEQUENTIAL);
  fdadvise(fileno(stdin), 0, 0, POSIX_FADV_RANDOM);
  fadvise(nullptr, POSIX_FADV_RANDOM);
  fdadvise(42, 0, 0, POSIX_FADV_RANDOM); // not expected to be open
  fadvise(stdin, POSIX_FADV_WILLNEED);
  fadvise(stdin, 4242); // not a valid advice
  return 0;
}
