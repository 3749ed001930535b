/* file-has-acl: a short example, compiled and run by make test. */
#include <portkit/file-has-acl.h>
#include <stdio.h>

int main(void) {
  struct stat st;
  if (stat(".", &st) != 0) return 1;
  int r = file_has_acl(".", &st); /* 1, 0, or -1 with errno */
  printf(". %s\n", r > 0 ? "has an access control list" : r == 0 ? "has none" : "cannot be asked");
  return r < 0;
}
