/* areadlink-with-size: a short example, compiled and run by make test. */
#include <portkit/areadlink-with-size.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(void) {
  struct stat st;
  unlink("areadlink-with-size-example");
  if (symlink("a/target", "areadlink-with-size-example") != 0 ||
      lstat("areadlink-with-size-example", &st) != 0)
    return 1;
  /* lstat's size is the right guess: one allocation, one readlink. */
  char *s = areadlink_with_size("areadlink-with-size-example", (size_t)st.st_size);
  unlink("areadlink-with-size-example");
  int ok = s != NULL && strcmp(s, "a/target") == 0;
  free(s);
  return !ok;
}
