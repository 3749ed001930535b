/* strnlen1: a short example, compiled and run by make test. */
#include <portkit/strnlen1.h>

int main(void) {
  /* The NUL counted when it lies within the limit. */
  return !(strnlen1("abc", 10) == 4 && strnlen1("abcdef", 3) == 3);
}
