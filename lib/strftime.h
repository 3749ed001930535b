/** @file
   strftime: time formatting with field widths, padding and case flags,
   nanoseconds and numeric time-zone offsets.

   Directives are '\%', then flags ('_' pad with spaces, '-' no padding, '0'
   pad with zeros, '^' upper case, '#' change case as the conversion defines),
   then an optional field width, then an optional 'E' or 'O' modifier, then
   the conversion. Beyond the C library's conversions there are \%N
   (nanoseconds; a width of at most 8 keeps that many leading digits), \%P
   (lower-case AM/PM), and %:z, %\::z, %\:::z (offsets as +hh:mm, +hh:mm:ss and
   the shortest exact form). An unknown directive is copied as written.

   Locale-dependent text (names, AM/PM, \%c \%x \%X \%r, era years and alternative
   digits) comes from the C library's strftime one conversion at a time; the
   rest is computed here. No memory is allocated and no state is kept; the
   output depends on the current locale and, for \%s, on the time zone.
   Concurrent calls are as safe as the C library's strftime, mktime, toupper
   and tolower.

   Thread safety: keeps no state; safe to call from several threads as long
   as the time zone (TZ) does not change meanwhile (\%s calls mktime) and
   the calling thread's LC_TIME locale stays put. */
#ifndef PORTKIT_STRFTIME_H
#define PORTKIT_STRFTIME_H

#include "attributes.h"

#include <stddef.h>
#include <time.h>

PORTKIT_BEGIN_DECLS

/** Formats *TP under FORMAT into S, which has room for MAXSIZE bytes. S may be null: nothing is
   stored and the length that a call with a buffer of MAXSIZE bytes would return is still
   computed.

   TP is read only: tm_gmtoff (as a 32-bit value) and tm_zone (null means no abbreviation) give
   \%z and \%Z; \%s passes a copy of *TP to mktime, so it is read in the process's local time
   zone. UT (universal time) does not change the output. NS is the value of \%N, normally from
   0 to 999999999. A C library conversion whose text exceeds 1022 bytes (the 1024-byte scratch
   buffer less the NUL and a leading blank the call adds) produces nothing.
   @return the number of bytes stored before the terminating NUL; 0 when the result and its NUL
   do not fit in MAXSIZE (S then holds the pieces that fitted, not a string to rely on) and
   also when the result is empty (S then holds an empty string if MAXSIZE is not 0).
   @frees nothing is allocated.
   @errno not set.
   @threads MT-Safe env locale. Keeps no state; names follow the calling thread's LC_TIME locale;
   \%s and \%Z read the time zone as mktime does.
   @par Example
   Nanoseconds cut to a width, an offset from the record itself, and a 0 that means "did not fit":
   @code{.c}
   #include <portkit/strftime.h>
   #include <assert.h>
   #include <string.h>
   #include <time.h>

   int main(void) {
     struct tm tm = {.tm_year = 126, .tm_mon = 11, .tm_mday = 24, .tm_hour = 7, .tm_min = 35,
                     .tm_sec = 30, .tm_gmtoff = 20700, .tm_zone = "+0545"};
     char buf[64];
     size_t n = nstrftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S.%3N %:z", &tm, 0, 123456789);
     assert(n == 30 && strcmp(buf, "2026-12-24 07:35:30.123 +05:45") == 0);
     assert(nstrftime(buf, 10, "%Y-%m-%d", &tm, 0, 0) == 0);  // 10 bytes and the NUL
     assert(nstrftime(buf, sizeof buf, "", &tm, 0, 0) == 0);  // empty: also 0
     return 0;
   }
   @endcode */
size_t nstrftime(char *s, size_t maxsize, const char *format, const struct tm *tp, int ut, int ns);

PORTKIT_END_DECLS

#endif
