/* read-file: a short example, compiled and run by make test. */
#include <portkit/read-file.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  FILE *f = fopen("read-file-example.txt", "w");
  if (f == NULL || fputs("whole\nfile\n", f) < 0 || fclose(f) != 0) return 1;
  size_t len;
  char *text = read_file("read-file-example.txt", &len); /* NUL-terminated */
  remove("read-file-example.txt");
  if (text == NULL) {
    perror("read_file");
    return 1;
  }
  int ok = len == 11;
  free(text);
  return !ok;
}
