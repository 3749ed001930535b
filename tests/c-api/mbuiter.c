#include <portkit/mbuiter.h>

/* The iterator's inline functions, compiled as C. */
int main(void) {
  mbuiter_t it;
  int n = 0;
  for (mbuiter_init(&it, "a\tb"); mbuiter_avail(&it); mbuiter_advance(&it))
    n += mbuiter_cur(&it)->wc_valid && is_basic(*mbuiter_cur(&it)->ptr);
  return n == 3 && mb_width_aux(L'a') == 1 ? 0 : 1;
}
