/*
 * Inserts one device and inode pair, then looks up that pair and an absent one.
 */
#include <portkit/di-set.h>

int main(void) {
  di_set *set = di_set_alloc();
  if (set == NULL) return 1;
  int ok = di_set_insert(set, 1, 0) == 1 && di_set_lookup(set, 1, 0) == 1 &&
           di_set_lookup(set, 2, 0) == 0;
  di_set_free(set);
  return ok ? 0 : 1;
}
