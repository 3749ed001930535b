/* line-count: counts the lines of the files named on the command line, or,
   with --files0-from=F, of the files named in F as NUL-separated names (as
   find -print0 writes them; F "-" is standard input). argv-iter walks both
   kinds of list alike; getndelim2 reads the lines with a bounded buffer.

     cc line-count.c $(pkg-config --cflags --libs portkit) -o line-count
     find . -name '*.c' -print0 | ./line-count --files0-from=- */
#include <portkit/argv-iter.h>
#include <portkit/getndelim2.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Lines of one stream, newline-delimited; a line longer than the buffer
   limit still counts once (getndelim2 consumes the whole record). */
static int count_lines(FILE *f, size_t *lines) {
  char *buf = NULL;
  size_t size = 0;
  *lines = 0;
  errno = 0;
  for (;;) {
    ssize_t n = getndelim2(&buf, &size, 0, 1 << 20, '\n', EOF, f);
    if (n < 0) break;
    ++*lines;
  }
  int ok = !ferror(f) && errno != ENOMEM;
  free(buf); /* the buffer is the caller's, even after a failure */
  return ok;
}

int main(int argc, char **argv) {
  const char *prefix = "--files0-from=";
  FILE *names = NULL;
  struct argv_iter_record *it;
  if (argc == 2 && strncmp(argv[1], prefix, strlen(prefix)) == 0) {
    const char *from = argv[1] + strlen(prefix);
    names = strcmp(from, "-") == 0 ? stdin : fopen(from, "r");
    if (names == NULL) {
      perror(from);
      return 1;
    }
    it = argv_iter_init_stream(names);
  } else {
    it = argv_iter_init_argv(argv + 1);
  }
  if (it == NULL) {
    perror("argv_iter_init");
    return 1;
  }
  int status = 0;
  for (;;) {
    enum argv_iter_err err;
    char *name = argv_iter(it, &err);
    if (err == ARGV_ITER_EOF) break;
    if (err == ARGV_ITER_READ_ERROR) {
      perror("reading the file names");
      status = 1;
      break;
    }
    FILE *f = fopen(name, "r");
    size_t lines;
    if (f == NULL || !count_lines(f, &lines)) {
      perror(name);
      status = 1;
    } else {
      printf("%zu %s\n", lines, name);
    }
    if (f != NULL) fclose(f);
  }
  argv_iter_free(it); /* the stream stays ours */
  if (names != NULL && names != stdin) fclose(names);
  return status;
}
