/* word-count: counts the distinct words among its arguments with a portkit
   hash table and prints a summary built with asnprintf.

     cc word-count.c $(pkg-config --cflags --libs portkit) -o word-count
     ./word-count the cat saw the dog      # 5 words, 4 distinct */
#include <portkit/hash.h>
#include <portkit/vasnprintf.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The table stores the caller's pointers; hashing and equality are ours. */
static size_t word_hash(const void *entry, size_t n_buckets) {
  return hash_string(entry, n_buckets);
}
static bool word_equal(const void *a, const void *b) { return strcmp(a, b) == 0; }

int main(int argc, char **argv) {
  hash_table *words = hash_initialize(16, NULL, word_hash, word_equal, NULL);
  if (words == NULL) {
    perror("hash_initialize");
    return 1;
  }
  for (int i = 1; i < argc; i++) {
    /* hash_insert returns the entry now in the table (ours or an equal one
       already there), or null when memory ran out. */
    if (hash_insert(words, argv[i]) == NULL) {
      perror("hash_insert");
      hash_free(words);
      return 1;
    }
  }
  /* printf into fresh memory: with no caller buffer the result is always a
     new block (or null with errno set), which we free. */
  size_t len;
  char *summary =
      asnprintf(NULL, &len, "%d words, %zu distinct", argc - 1, hash_get_n_entries(words));
  hash_free(words); /* the strings stay argv's: the table never owned them */
  if (summary == NULL) {
    perror("asnprintf");
    return 1;
  }
  puts(summary);
  free(summary);
  return 0;
}
