/*
 * Prints through the stream and standard-output forms, and sets a stream's error flag by hand.
 */
#include <portkit/fseterr.h>
#include <portkit/vfprintf.h>
#include <portkit/vprintf.h>
#include <stdarg.h>
#include <stdio.h>

static int print(FILE *fp, const char *fmt, ...) {
  va_list ap;
  int n;
  va_start(ap, fmt);
  n = fp != NULL ? rpl_vfprintf(fp, fmt, ap) : rpl_vprintf(fmt, ap);
  va_end(ap);
  return n;
}

int main(void) {
  FILE *fp = tmpfile();
  /* The numbered arguments swap the order, giving "55 33", which is 5 characters. */
  if (fp == NULL || print(fp, "%2$d %1$d", 33, 55) != 5) return 1;
  fseterr(fp);
  if (!ferror(fp)) return 1;
  fclose(fp);
  return print(NULL, "%s", "") == 0 ? 0 : 1;
}
