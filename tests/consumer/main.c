/* An outside C program built against portkit by each route a user has
   (pkg-config, find_package, add_subdirectory, FetchContent, the Debian
   packages). It calls the modules whose link needs reach past libc:
   vasnprintf (the C++ runtime and libm behind it), the hash table and
   filevercmp, and checks what they return, so a route that links but
   picks up the wrong library fails too. */
#include <portkit/filevercmp.h>
#include <portkit/hash.h>
#include <portkit/rand-isaac.h>
#include <portkit/vasnprintf.h>
#include <portkit/version.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures;

static void expect(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "consumer: %s\n", what);
    failures++;
  }
}

static char *format(const char *fmt, ...) {
  size_t len;
  va_list ap;
  va_start(ap, fmt);
  char *s = vasnprintf(NULL, &len, fmt, ap);
  va_end(ap);
  return s;
}

static size_t word_hash(const void *entry, size_t n_buckets) {
  return hash_string(entry, n_buckets);
}
static bool word_equal(const void *a, const void *b) { return strcmp(a, b) == 0; }

int main(void) {
  /* Floating point goes through the code that needs the C++ runtime, the
     rounding mode through libm. */
  char *s = format("%s %.3f %g %La|%5d", "portkit", 2.5, 1e-5, 1.0L, 42);
  expect(s != NULL && strcmp(s, "portkit 2.500 1e-05 0x8p-3|   42") == 0, "vasnprintf");
  free(s);

  hash_table *t = hash_initialize(8, NULL, word_hash, word_equal, NULL);
  expect(t != NULL, "hash_initialize");
  if (t != NULL) {
    const char *words[] = {"b", "a", "b", "c"};
    for (size_t i = 0; i < sizeof words / sizeof *words; i++)
      expect(hash_insert(t, words[i]) != NULL, "hash_insert");
    expect(hash_get_n_entries(t) == 3, "hash_get_n_entries");
    expect(hash_lookup(t, "c") != NULL && hash_lookup(t, "d") == NULL, "hash_lookup");
    hash_free(t);
  }

  expect(filevercmp("a2.txt", "a10.txt") < 0 && filevercmp("b~", "b") < 0, "filevercmp");

  static isaac_state st;
  uint64_t r[ISAAC_WORDS];
  isaac_seed(&st);
  isaac_refill(&st, r);
  expect(r[0] == UINT64_C(0x48CBFF086DDF285A), "isaac_refill");
  expect(strcmp(portkit_version(), PORTKIT_VERSION) == 0, "portkit_version");

  if (failures == 0) printf("consumer: portkit %s\n", portkit_version());
  return failures != 0;
}
