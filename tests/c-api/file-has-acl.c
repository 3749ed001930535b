/*
 * Asks about a missing path with a made-up regular-file mode, expecting ENOENT.
 */
#include <portkit/file-has-acl.h>
#include <errno.h>
#include <string.h>

int main(void) {
  struct stat st;
  memset(&st, 0, sizeof st);
  st.st_mode = S_IFREG | 0644;
  errno = 0;
  return file_has_acl("c-api-file-has-acl.missing/file", &st) == -1 && errno == ENOENT ? 0 : 1;
}
