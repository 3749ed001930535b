/*
 * Inserts a string into a table with a caller-supplied hasher and comparator, then finds it again.
 */
#include <portkit/di-set.h>
#include <portkit/hash.h>
#include <portkit/i-ring.h>
#include <portkit/ino-map.h>
#include <string.h>

static bool same_string(const void *a, const void *b) { return strcmp(a, b) == 0; }

static size_t string_hasher(const void *s, size_t n) { return hash_string(s, n); }

int main(void) {
  /* A separate array, so the lookup has to match by content and not by address. */
  char key[] = "key";
  hash_table *t = hash_initialize(10, NULL, string_hasher, same_string, NULL);
  if (t == NULL) return 1;
  int ok = hash_insert(t, "key") != NULL && hash_lookup(t, key) != NULL &&
           hash_get_n_entries(t) == 1 && hash_table_ok(t);
  hash_free(t);
  return ok ? 0 : 1;
}
