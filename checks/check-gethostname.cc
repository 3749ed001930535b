// check-gethostname: gethostname fills the buffer; with an argument, the
// name is printed.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **) {
  constexpr char kMarker[] = "magic-velmor-test-string";
  char buffer[64] = {};
  memcpy(buffer, kMarker, sizeof kMarker - 1);

  const int rc = gethostname(buffer, sizeof buffer);
  if (rc != 0) {
    printf("gethostname failed, rc %d errno %d\n", rc, errno);
    return 1;
  }
  if (memcmp(buffer, kMarker, sizeof kMarker) == 0) {
    puts("gethostname left buffer untouched.");
    return 1;
  }
  if (argc > 1) printf("hostname: %s\n", buffer);
  return 0;
}
