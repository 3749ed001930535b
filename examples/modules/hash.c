/* hash: a short example, compiled and run by make test. */
#include <portkit/hash.h>
#include <stdio.h>
#include <string.h>

static size_t hasher(const void *entry, size_t n) { return hash_string(entry, n); }
static bool equal(const void *a, const void *b) { return strcmp(a, b) == 0; }

int main(void) {
  hash_table *t = hash_initialize(16, NULL, hasher, equal, NULL);
  if (t == NULL) return 1;
  const char *words[] = {"to", "be", "or", "not", "to", "be"};
  for (size_t i = 0; i < sizeof words / sizeof *words; i++)
    if (hash_insert(t, words[i]) == NULL) return 1; /* out of memory */
  printf("%zu distinct words\n", hash_get_n_entries(t));
  bool ok = hash_get_n_entries(t) == 4 && hash_lookup(t, "or") != NULL;
  hash_free(t); /* the strings were never the table's */
  return !ok;
}
