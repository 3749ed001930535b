/*
 * Reads a whole stream into one allocated, NUL-terminated block and reports its length.
 */
#include <portkit/read-file.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  FILE *fp = tmpfile();
  size_t length = 0;
  char *text;
  int ok;
  if (fp == NULL || fputs("whole\nfile", fp) == EOF) return 1;
  rewind(fp);
  text = fread_file(fp, &length);
  /* The length of 10 counts the newline but not the terminator. */
  ok = text != NULL && length == 10 && strcmp(text, "whole\nfile") == 0;
  free(text);
  fclose(fp);
  return ok ? 0 : 1;
}
