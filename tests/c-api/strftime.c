/*
 * Formats a date with milliseconds and a zone offset.
 */
#include <portkit/strftime.h>
#include <string.h>

int main(void) {
  struct tm tm;
  char buf[64];
  memset(&tm, 0, sizeof tm);
  tm.tm_year = 111;
  tm.tm_mon = 2;
  tm.tm_mday = 13;
  /* 19800 seconds are 5.5 hours, and the negative sign prints as -05:30. */
  tm.tm_gmtoff = -19800;
  size_t n = nstrftime(buf, sizeof buf, "%F %3N %:z", &tm, 1, 123456789);
  return n == 21 && strcmp(buf, "2011-03-13 123 -05:30") == 0 ? 0 : 1;
}
