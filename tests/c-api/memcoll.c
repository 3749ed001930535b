/*
 * Compares strings past their embedded NULs and expects the byte after each to be unchanged.
 */
#include <portkit/memcoll.h>

int main(void) {
  char a[] = "x\0001?", b[] = "x\0002!";
  int r = memcoll(a, 3, b, 3);
  return r < 0 && a[3] == '?' && b[3] == '!' && memcoll0("x\0001", 4, "x\0001", 4) == 0 ? 0 : 1;
}
