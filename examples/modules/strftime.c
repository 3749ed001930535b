/* strftime: a short example, compiled and run by make test. */
#include <portkit/strftime.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

int main(void) {
  struct tm tm = {.tm_year = 126, .tm_mon = 11, .tm_mday = 24, .tm_hour = 7, .tm_min = 35};
  tm.tm_gmtoff = 5 * 3600 + 30 * 60;
  char buf[64];
  size_t n = nstrftime(buf, sizeof buf, "%F %T.%3N %:z", &tm, 0, 123456789);
  puts(buf);
  return n == 0 || strcmp(buf, "2026-12-24 07:35:00.123 +05:30") != 0;
}
