/* memcoll: a short example, compiled and run by make test. */
#include <portkit/memcoll.h>
#include <errno.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  /* Counted arrays, each with its last byte a NUL, embedded NULs allowed. */
  int r = memcoll0("abc", 4, "abd", 4);
  return errno != 0 || r >= 0;
}
