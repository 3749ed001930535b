/* mbuiter: a short example, compiled and run by make test. */
#include <portkit/mbuiter.h>
#include <locale.h>
#include <stdio.h>

int main(void) {
  setlocale(LC_ALL, "C.UTF-8");
  size_t chars = 0;
  mbuiter_t it;
  for (mbuiter_init(&it, "na\xc3\xafve"); mbuiter_avail(&it); mbuiter_advance(&it)) chars++;
  printf("%zu characters\n", chars); /* 5, or 6 bytes where the locale is missing */
  return chars != 5 && chars != 6;
}
