/*
 * Reads up to whichever of two delimiters comes first, into a buffer the callee allocates.
 */
#include <portkit/getndelim2.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  FILE *fp = tmpfile();
  char *line = NULL;
  size_t size = 0;
  int ok;
  if (fp == NULL || fputs("ab\rcd\n", fp) == EOF) return 1;
  rewind(fp);
  /* The carriage return ends the line and is kept, making 3 bytes. */
  ok = getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\r', fp) == 3 && strcmp(line, "ab\r") == 0;
  free(line);
  fclose(fp);
  return ok ? 0 : 1;
}
