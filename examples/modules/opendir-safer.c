/* opendir-safer: a short example, compiled and run by make test. */
#include <portkit/opendir-safer.h>
#include <dirent.h>
#include <unistd.h>

int main(void) {
  close(STDIN_FILENO);
  DIR *d = opendir_safer(".");
  if (d == NULL) return 1;
  int fd = dirfd(d);
  closedir(d);
  return fd < 3;
}
