// check-posixtm: posixtime against a table of stamps under TZ=UTC0, around
// the limits of a 32-bit time_t, the years 0 and 9999, leap seconds and the
// two-digit year split. Prints a report for each case that fails and exits 1
// if any did.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <portkit/posixtm.h>

#include "check.h"

namespace {

// Feeds each stamp in a table to posixtime and compares both the verdict and the resulting time.
// The table ends at a null stamp, and a failing row only sets the exit status, so later rows still
// run. Stamps without a year have no fixed answer; for those the loop first builds a full stamp
// with the current year and takes its converted time as the expected value.
struct Case {
  const char *in;
  unsigned int syntax_bits;
  // When false, only the rejection is checked and expected is not compared.
  bool valid;
  time_t expected;
};

constexpr unsigned kFirst =
    TIMESTAMP_YEAR_FIRST | TIMESTAMP_FOUR_DIGIT_YEAR | TIMESTAMP_DOT_SECONDS; // 0x0d
// The flags decide how the same ten digits split: "1112131415" under kFirst is 2011-12-13 14:15,
// while "1213141599" under kLast is 13 December 1999, 14:15.
constexpr unsigned kLast = TIMESTAMP_YEAR_LAST;                               // 0x02

// Two-digit years 69 to 99 mean 19xx and 00 to 68 mean 20xx, hence the jump from 3122633716 for
// "68" to a negative time for "69". Second 60 counts on into the next minute, so "197001010000.60"
// equals "197001010001.00". The largest values do not fit a 32-bit time_t, and the braces would
// reject the narrowing.
constexpr Case cases[] = {
    // No year of their own: the expected value is computed at run time.
    {"12131415.16", kFirst, true, 0},
    {"12131415", kFirst, true, 0},

    {"000001010000.00", kFirst, true, -62167219200},
    {"000012312359.59", kFirst, true, -62135596801},
    {"000101010000.00", kFirst, true, -62135596800},
    {"190112132045.51", kFirst, true, -2147483649},
    {"190112132045.52", kFirst, true, -2147483648},
    {"190112132045.53", kFirst, true, -2147483647},
    {"190112132046.52", kFirst, true, -2147483588},
    {"190112132145.52", kFirst, true, -2147480048},
    {"190112142045.52", kFirst, true, -2147397248},
    {"190201132045.52", kFirst, true, -2144805248},
    {"196912312359.59", kFirst, true, -1},
    {"197001010000.00", kFirst, true, 0},
    {"197001010000.01", kFirst, true, 1},
    {"197001010001.00", kFirst, true, 60},
    {"197001010000.60", kFirst, true, 60},
    {"197001010100.00", kFirst, true, 3600},
    {"197001020000.00", kFirst, true, 86400},
    {"197002010000.00", kFirst, true, 2678400},
    {"197101010000.00", kFirst, true, 31536000},
    {"197001000000.00", kFirst, false, 0},
    {"197000010000.00", kFirst, false, 0},
    {"197001010060.00", kFirst, false, 0},
    {"197001012400.00", kFirst, false, 0},
    {"197001320000.00", kFirst, false, 0},
    {"197013010000.00", kFirst, false, 0},
    {"203801190314.06", kFirst, true, 2147483646},
    {"203801190314.07", kFirst, true, 2147483647},
    {"203801190314.08", kFirst, true, 2147483648},
    {"999912312359.59", kFirst, true, 253402300799},
    {"1112131415", kFirst, true, 1323785700},
    {"1112131415.16", kFirst, true, 1323785716},
    {"201112131415.16", kFirst, true, 1323785716},
    {"191112131415.16", kFirst, true, -1831974284},
    {"203712131415.16", kFirst, true, 2144326516},
    {"3712131415.16", kFirst, true, 2144326516},
    {"6812131415.16", kFirst, true, 3122633716},
    {"6912131415.16", kFirst, true, -1590284},
    {"7012131415.16", kFirst, true, 29945716},
    {"1213141599", kLast, true, 945094500},
    {"1213141500", kLast, true, 976716900},
    {nullptr, 0, false, 0},
};

} // namespace

int main() {
  // Must come before any conversion, since the expected values are in UTC.
  REQUIRE(setenv("TZ", "UTC0", 1) == 0);

  const time_t now = time(nullptr);
  REQUIRE(now != static_cast<time_t>(-1));
  const struct tm *local = localtime(&now);
  REQUIRE(local != nullptr);
  char year[30];
  // localtime returns static storage that later time calls may overwrite, so the year is kept as
  // text.
  REQUIRE(strftime(year, sizeof year, "%Y", local) != 0);

  int status = 0;
  for (const Case *c = cases; c->in != nullptr; ++c) {
    time_t expected = c->expected;
    // Eight digits, then the end or a dot, mean MMDDhhmm without a year. In 2030, "12131415.16"
    // becomes "203012131415.16". The length test keeps index 8 within the string.
    if (strlen(c->in) >= 8 && (c->in[8] == '\0' || c->in[8] == '.')) {
      char with_year[20];
      const int len = snprintf(with_year, sizeof with_year, "%s%s", year, c->in);
      REQUIRE(len > 0 && static_cast<size_t>(len) < sizeof with_year);
      REQUIRE(posixtime(&expected, with_year, c->syntax_bits));
    }

    time_t t = 0;
    const bool valid = posixtime(&t, c->in, c->syntax_bits);
    if (valid != c->valid) {
      printf("%s return value mismatch: got %d, expected %d\n", c->in, valid ? 1 : 0,
             c->valid ? 1 : 0);
      status = 1;
    } else if (c->valid && t != expected) {
      printf("%s mismatch (-: actual; +:expected)\n-%12ld\n+%12ld\n", c->in, static_cast<long>(t),
             static_cast<long>(expected));
      status = 1;
    }
  }
  return status;
}
