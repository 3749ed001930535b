/*
 * Checks the view of a stream's unread buffer and a skip within it.
 */
#include <portkit/freadahead.h>
#include <portkit/freadptr.h>
#include <portkit/freadseek.h>
#include <stdio.h>

int main(void) {
  FILE *fp = tmpfile();
  size_t size = 0;
  const char *p;
  int ok;
  if (fp == NULL || fputs("0123456789", fp) == EOF) return 1;
  rewind(fp);
  if (getc(fp) != '0' || freadahead(fp) != 9) return 1;
  p = freadptr(fp, &size);
  /* With '0' consumed, skipping 4 bytes passes '1' to '4', so '5' comes next. */
  ok = p != NULL && size == 9 && *p == '1' && freadseek(fp, 4) == 0 && getc(fp) == '5';
  fclose(fp);
  return ok ? 0 : 1;
}
