/* An application that happens to define a function of the same name as one
   of the library's. Its own calls reach its own definition, but the
   library's internal calls must keep binding inside the library:
   di_set_insert goes through hash_insert, and this one always fails. */
#include <portkit/di-set.h>
#include <portkit/hash.h>
#include <stdio.h>

static int own_calls;

void *hash_insert(hash_table *table, const void *entry) {
  (void)table;
  (void)entry;
  ++own_calls;
  return NULL;
}

int main(void) {
  di_set *set = di_set_alloc();
  if (set == NULL) return 1;
  const int first = di_set_insert(set, 1, 2);
  const int again = di_set_insert(set, 1, 2);
  di_set_free(set);
  if (first != 1 || again != 0 || own_calls != 0) {
    fprintf(stderr,
            "di_set_insert returned %d then %d (want 1, 0) and the application's "
            "hash_insert ran %d times: the library's call was taken over\n",
            first, again, own_calls);
    return 1;
  }
  if (hash_insert(NULL, &own_calls) != NULL || own_calls != 1) {
    fprintf(stderr, "the application's own call missed its hash_insert\n");
    return 1;
  }
  return 0;
}
