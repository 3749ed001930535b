/*
 * Flushes, repositions and closes one temporary stream through the replacement functions; offset 1
 * of "abc" must read 'b'.
 */
#include <portkit/fclose.h>
#include <portkit/fflush.h>
#include <portkit/fseeko.h>
#include <stdio.h>

int main(void) {
  FILE *fp = tmpfile();
  if (fp == NULL || fputs("abc", fp) == EOF) return 1;
  if (rpl_fflush(fp) != 0 || rpl_fseeko(fp, 1, SEEK_SET) != 0) return 1;
  if (getc(fp) != 'b') return 1;
  return rpl_fclose(fp) == 0 ? 0 : 1;
}
