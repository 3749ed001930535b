/*
 * Walks a two-element argv and checks that the iterator returns the caller's own pointers, then
 * NULL with EOF, having counted 2 arguments.
 */
#include <portkit/argv-iter.h>
#include <string.h>

int main(void) {
  char a[] = "x", b[] = "y";
  char *list[] = {a, b, NULL};
  enum argv_iter_err err;
  struct argv_iter_record *ai = argv_iter_init_argv(list);
  int ok;
  if (ai == NULL) return 1;
  ok = argv_iter(ai, &err) == a && err == ARGV_ITER_OK && argv_iter(ai, &err) == b &&
       argv_iter(ai, &err) == NULL && err == ARGV_ITER_EOF && argv_iter_n_args(ai) == 2;
  argv_iter_free(ai);
  return ok ? 0 : 1;
}
