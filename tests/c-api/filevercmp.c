/*
 * Checks that version order puts 9 before 10 and that equal names tie.
 */
#include <portkit/filevercmp.h>

int main(void) {
  return filevercmp("foo-9.tar.gz", "foo-10.tar.gz") < 0 && filevercmp("a", "a") == 0 ? 0 : 1;
}
