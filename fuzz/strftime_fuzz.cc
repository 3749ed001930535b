// nstrftime over arbitrary formats and broken-down times, out-of-range fields
// and absurd offsets included: no crash, nothing stored past the size given
// (the buffer is allocated to exactly that size), and measuring with a null
// buffer gives what writing gives.
#include <portkit/strftime.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// Input: the int fields of struct tm in declaration order, tm_gmtoff, the
// nanoseconds, two bytes of buffer size, a zone selector, then the format.
constexpr size_t kHeader = 9 * sizeof(int) + sizeof(long) + sizeof(int) + 3;

const char *const kZones[] = {nullptr, "", "UTC", "EST", "LongZoneNameForPadding"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kHeader) return 0;
  struct tm tm {};
  int fields[9];
  memcpy(fields, data, sizeof fields);
  tm.tm_sec = fields[0];
  tm.tm_min = fields[1];
  tm.tm_hour = fields[2];
  tm.tm_mday = fields[3];
  tm.tm_mon = fields[4];
  tm.tm_year = fields[5];
  tm.tm_wday = fields[6];
  tm.tm_yday = fields[7];
  tm.tm_isdst = fields[8];
  size_t at = sizeof fields;
  memcpy(&tm.tm_gmtoff, data + at, sizeof tm.tm_gmtoff);
  at += sizeof tm.tm_gmtoff;
  int ns;
  memcpy(&ns, data + at, sizeof ns);
  at += sizeof ns;
  const size_t bufsize = (data[at] | data[at + 1] << 8) % 1024;
  tm.tm_zone = kZones[data[at + 2] % (sizeof kZones / sizeof kZones[0])];
  at += 3;

  char *format = static_cast<char *>(malloc(size - at + 1));
  memcpy(format, data + at, size - at);
  format[size - at] = '\0';
  char *buf = static_cast<char *>(malloc(bufsize != 0 ? bufsize : 1));

  const struct tm before = tm;
  const size_t n = nstrftime(buf, bufsize, format, &tm, 1, ns);
  if (memcmp(&before, &tm, sizeof tm) != 0) abort();
  if (nstrftime(nullptr, bufsize, format, &tm, 1, ns) != n) abort();
  if (n != 0) {
    if (n >= bufsize || buf[n] != '\0' || strlen(buf) > n) abort();
    if (nstrftime(nullptr, SIZE_MAX, format, &tm, 1, ns) != n) abort();
  }
  free(buf);
  free(format);
  return 0;
}
