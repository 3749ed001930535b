// mbsalign in the C locale, then in en_US.UTF8: alignments, the flags,
// invalid input, double-width and multibyte characters, and replacement of
// undisplayable characters. Without that locale only the first half runs.
#include <portkit/mbsalign.h>

#include <errno.h>
#include <locale.h>
#include <stdint.h>

#include "check.h"

int main() {
  char dest[65];
  size_t width, n;

  // In the C locale every byte is one column.
  width = 4;
  n = mbsalign("t\tés", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == 4);

  width = 4;
  n = mbsalign("es", dest, sizeof dest, &width, ALIGN_TO_CENTER, 0);
  REQUIRE(*dest == ' ' && *(dest + n - 1) == ' ');
  REQUIRE(n == 4);

  width = 4;
  n = mbsalign("es", dest, sizeof dest, &width, ALIGN_TO_CENTER, ALIGN_NO_TRAILING_SPACES);
  REQUIRE(n == 3);
  REQUIRE(*dest == ' ' && dest[2] == 's');

  width = 4;
  n = mbsalign("es", dest, sizeof dest, &width, ALIGN_TO_LEFT, ALIGN_NO_TRAILING_SPACES);
  REQUIRE(n == 2);
  REQUIRE(strncmp(dest, "es", 2) == 0);

  width = 4;
  n = mbsalign("es", dest, sizeof dest, &width, ALIGN_TO_CENTER,
               ALIGN_NO_LEADING_SPACES | ALIGN_NO_TRAILING_SPACES);
  REQUIRE(n == 2);
  REQUIRE(strncmp(dest, "es", 2) == 0);

  width = 4;
  n = mbsalign("es", dest, sizeof dest, &width, ALIGN_TO_CENTER, ALIGN_NO_LEADING_SPACES);
  REQUIRE(n == 3);
  REQUIRE(dest[0] == 'e' && dest[2] == ' ');

  if (setlocale(LC_ALL, "en_US.UTF8") == nullptr) return 0;

  // Not valid UTF-8.
  width = 4;
  errno = 0;
  n = mbsalign("t\xe1\xe2s", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == SIZE_MAX);
  REQUIRE(errno == EILSEQ);

  width = 4;
  n = mbsalign("t\xe1\xe2s", dest, sizeof dest, &width, ALIGN_TO_LEFT, ALIGN_BYTE_FALLBACK);
  REQUIRE(n == 4);

  // "és" is three bytes in two columns, so two spaces fill width 4.
  width = 4;
  n = mbsalign("és", dest, sizeof dest, &width, ALIGN_TO_CENTER, 0);
  REQUIRE(n == 5);
  REQUIRE(*dest == ' ' && dest[4] == ' ');

  width = 4;
  n = mbsalign("és", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == 5);
  REQUIRE(dest[3] == ' ' && dest[4] == ' ');

  width = 4;
  n = mbsalign("és", dest, sizeof dest, &width, ALIGN_TO_RIGHT, 0);
  REQUIRE(n == 5);
  REQUIRE(dest[0] == ' ' && dest[1] == ' ');

  // Two-column characters: two of the four fit.
  width = 4;
  n = mbsalign("日月火水", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == 6);

  // One column each, of two, two, two and three bytes.
  width = 3;
  n = mbsalign("¹²³⁴", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == 6);

  width = 4;
  n = mbsalign("¹²³⁴", dest, 0, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == 9);

  width = 4;
  n = mbsalign("¹²³", dest, 0, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(width == 3);

  // The tab becomes U+FFFD, three bytes.
  width = 4;
  n = mbsalign("t\tés", dest, sizeof dest, &width, ALIGN_TO_LEFT, 0);
  REQUIRE(n == 7);

  width = 4;
  n = mbsalign("t\tés", dest, sizeof dest, &width, ALIGN_TO_LEFT, ALIGN_BYTES_ONLY);
  REQUIRE(n == 4);

  return 0;
}
