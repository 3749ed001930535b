// posixtime over arbitrary strings and option bits in a zone with daylight
// saving: no crash, and a stamp it accepts names exactly the local time it
// returned (written back in the stamp's own shape, it is the same text).
#include <portkit/posixtm.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 64) return 0;
  const unsigned bits = data[0] & 0x1f;
  char in[64];
  memcpy(in, data + 1, size - 1);
  in[size - 1] = '\0';

  time_t t = 12345;
  if (!posixtime(&t, in, bits)) {
    if (t != 12345) abort(); // a rejected stamp leaves the result alone
    return 0;
  }
  const bool first = (bits & TIMESTAMP_YEAR_FIRST) != 0, last = (bits & TIMESTAMP_YEAR_LAST) != 0;
  if (first == last) return 0; // the year is not the stamp's own

  const char *dot = strchr(in, '.');
  const size_t ndigits = dot != nullptr ? static_cast<size_t>(dot - in) : strlen(in);
  if (dot != nullptr && strcmp(dot + 1, "60") == 0) --t; // a leap second: check :59
  struct tm lt;
  if (localtime_r(&t, &lt) == nullptr) abort();

  char year[8] = "";
  const int y = lt.tm_year + 1900;
  if (ndigits == 10) {
    if (y < 1969 || y > 2068) abort();
    snprintf(year, sizeof year, "%02d", y % 100);
  } else if (ndigits == 12) {
    snprintf(year, sizeof year, "%04d", y);
  }
  char mdhm[16], back[40];
  snprintf(mdhm, sizeof mdhm, "%02d%02d%02d%02d", lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min);
  snprintf(back, sizeof back, "%s%s", first ? year : mdhm, first ? mdhm : year);
  if (dot != nullptr) {
    const size_t len = strlen(back);
    snprintf(back + len, sizeof back - len, ".%02d", lt.tm_sec);
  } else if (lt.tm_sec != 0) {
    abort();
  }
  char expected[64];
  memcpy(expected, in, size);
  if (dot != nullptr && strcmp(dot + 1, "60") == 0) memcpy(expected + (dot - in) + 1, "59", 2);
  if (strcmp(back, expected) != 0) abort();
  return 0;
}
