/* mbchar: a short example, compiled and run by make test. */
#include <portkit/mbchar.h>

int main(void) {
  /* Basic characters have the same single byte in every encoding. */
  return !(is_basic('a') && is_basic(' ') && !is_basic('@') && mb_width_aux(L'a') == 1);
}
