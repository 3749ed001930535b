/* areadlink: a short example, compiled and run by make test. */
#include <portkit/areadlink.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  unlink("areadlink-example");
  if (symlink("somewhere", "areadlink-example") != 0) return 1;
  char *s = areadlink("areadlink-example");
  unlink("areadlink-example");
  int ok = s != NULL && strcmp(s, "somewhere") == 0;
  free(s);
  return !ok;
}
