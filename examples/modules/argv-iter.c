/* argv-iter: a short example, compiled and run by make test. */
#include <portkit/argv-iter.h>
#include <stdio.h>

int main(void) {
  FILE *f = tmpfile();
  if (f == NULL) return 1;
  fwrite("a.txt\0b c.txt\0", 1, 14, f); /* as find -print0 writes names */
  rewind(f);
  struct argv_iter_record *ai = argv_iter_init_stream(f);
  if (ai == NULL) return 1;
  enum argv_iter_err err;
  char *name;
  while ((name = argv_iter(ai, &err)) != NULL) puts(name);
  size_t n = argv_iter_n_args(ai);
  argv_iter_free(ai);
  fclose(f);
  return err != ARGV_ITER_EOF || n != 2;
}
