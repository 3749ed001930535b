/* timestamp: reads a POSIX time stamp ([[CC]YY]MMDDhhmm[.ss], as touch -t
   takes it) with posixtime and prints it with nstrftime, nanoseconds and
   a colon in the zone offset included.

     cc timestamp.c $(pkg-config --cflags --libs portkit) -o timestamp
     TZ=UTC ./timestamp 202612240735.30   # 2026-12-24 07:35:30.000000000 +00:00 */
#include <portkit/posixtm.h>
#include <portkit/strftime.h>

#include <stdio.h>
#include <time.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s [[CC]YY]MMDDhhmm[.ss]\n", argv[0]);
    return 2;
  }
  time_t t;
  /* Year digits first, four-digit years and seconds allowed, as touch -t. */
  if (!posixtime(&t, argv[1],
                 TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR | TIMESTAMP_DOT_SECONDS)) {
    fprintf(stderr, "%s: not a valid local time stamp: %s\n", argv[0], argv[1]);
    return 1;
  }
  struct tm tm;
  if (localtime_r(&t, &tm) == NULL) {
    perror("localtime_r");
    return 1;
  }
  /* nstrftime never allocates: the caller's buffer is the whole budget, and
     0 means the text did not fit. %N takes the last argument. */
  char buf[100];
  if (nstrftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S.%N %:z", &tm, 0, 0) == 0) {
    fprintf(stderr, "%s: formatted time too long\n", argv[0]);
    return 1;
  }
  puts(buf);
  return 0;
}
