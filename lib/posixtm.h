/** @file
   posixtm: POSIX numeric time stamps ("[[CC]YY]MMDDhhmm[.ss]" and the
   year-last "MMDDhhmm[[CC]YY]") as calendar times in the local time zone. */
#ifndef PORTKIT_POSIXTM_H
#define PORTKIT_POSIXTM_H

#include "attributes.h"

#include <stdbool.h>
#include <time.h>

PORTKIT_BEGIN_DECLS

/** Option bits of posixtime. Give exactly one of the two year positions. */
enum {
  TIMESTAMP_YEAR_FIRST = 0x01,      /**< year digits, if any, before MMDDhhmm */
  TIMESTAMP_YEAR_LAST = 0x02,       /**< year digits, if any, after MMDDhhmm */
  TIMESTAMP_FOUR_DIGIT_YEAR = 0x04, /**< CCYY is accepted as well as YY */
  TIMESTAMP_DOT_SECONDS = 0x08,     /**< a trailing ".ss" is accepted */
  TIMESTAMP_SHORT_YEAR_1900S = 0x10 /**< YY 00..68 is rejected, not 2000..2068 */
};

/** Parses the time stamp S under the option bits SYNTAX_BITS and, when it names an existing
   local time, stores that calendar time in *P.

   S has 8 (MMDDhhmm, in the current local year), 10 (with YY) or 12 (with CCYY) ASCII digits,
   then, with TIMESTAMP_DOT_SECONDS, optionally '.' and two digits of seconds. YY 69..99 means
   1969..1999 and 00..68 means 2000..2068. Seconds 60 are accepted where 59 would be and name
   the next minute's first second. A time that the local zone skips (a daylight-saving gap) or
   that does not exist on the calendar is rejected; one that it shows twice (the hour repeated
   when daylight saving ends) names its first occurrence, the earlier instant. With both year
   positions given, leading year digits are checked but the current year is taken; with
   neither, only the 8-digit form is accepted.
   @return true when S was accepted; false otherwise, *P then unchanged.
   @frees nothing is allocated.
   @errno not part of the contract.
   @threads MT-Safe env locale. Keeps no state; reads the time zone through tzset, mktime and
   localtime_r, and is as thread-safe as they are.
   @par Example
   A time the zone skips is rejected; one it shows twice is its first occurrence:
   @code{.c}
   #include <portkit/posixtm.h>
   #include <assert.h>
   #include <stdlib.h>
   #include <time.h>

   int main(void) {
     unsigned bits = TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR | TIMESTAMP_DOT_SECONDS;
     time_t t = 0;
     setenv("TZ", "UTC0", 1);
     tzset();
     assert(posixtime(&t, "202612240735.30", bits) && t == 1798097730);
     assert(!posixtime(&t, "202602301200", bits) && t == 1798097730);  // no February 30
     // Central Europe: clocks skip 02:00-03:00 on 29 March 2026 and repeat
     // 02:00-03:00 on 25 October, first in summer time (UTC+2).
     setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
     tzset();
     assert(!posixtime(&t, "202603290230", bits));
     assert(posixtime(&t, "202610250230", bits) && t == 1792888200);  // 00:30 UTC
     return 0;
   }
   @endcode */
PORTKIT_WARN_UNUSED_RESULT
bool posixtime(time_t *p, const char *s, unsigned int syntax_bits);

PORTKIT_END_DECLS

#endif
