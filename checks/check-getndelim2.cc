// check-getndelim2: records ending in either of two delimiters, read into a
// buffer that grows up to a limit, with the part that does not fit dropped.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <portkit/fclose.h>
#include <portkit/getndelim2.h>

#include "check.h"

int main() {
  constexpr char kFile[] = "check-getndelim2.txt";
  FILE *f = fopen(kFile, "wb+");
  if (f == nullptr || fwrite("a\nbc\nd\0f", 1, 8, f) != 8) {
    fputs("Failed to create sample file.\n", stderr);
    remove(kFile);
    return 1;
  }
  rewind(f);

  char *line = nullptr;
  size_t size = 0;
  ssize_t r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\n', f);
  REQUIRE(r == 2);
  REQUIRE(memcmp(line, "a\n", 3) == 0);
  REQUIRE(size > 2);

  // A one-byte buffer with a size of 0 must grow all the same.
  free(line);
  line = static_cast<char *>(malloc(1));
  size = 0;
  r = getndelim2(&line, &size, 0, SIZE_MAX, EOF, '\n', f);
  REQUIRE(r == 3);
  REQUIRE(memcmp(line, "bc\n", 4) == 0);
  REQUIRE(size > 3);

  // The last record has no delimiter and keeps its NUL byte.
  r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', EOF, f);
  REQUIRE(r == 3);
  REQUIRE(memcmp(line, "d\0f", 4) == 0);
  REQUIRE(size > 3);

  r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', EOF, f);
  REQUIRE(r == -1);

  // Offset 6 and a limit of 10: three bytes fit, the rest up to the 'd' is
  // consumed without being stored.
  free(line);
  rewind(f);
  line = static_cast<char *>(malloc(8));
  memset(line, 'e', 8);
  size = 8;
  r = getndelim2(&line, &size, 6, 10, 'd', 'd', f);
  REQUIRE(r == 3);
  REQUIRE(size == 10);
  REQUIRE(strcmp(line, "eeeeeea\nb") == 0);

  // No room at all.
  r = getndelim2(&line, &size, 10, 1, EOF, EOF, f);
  REQUIRE(r == -1);
  REQUIRE(size == 10);
  REQUIRE(strcmp(line, "eeeeeea\nb") == 0);

  r = getndelim2(&line, &size, 0, SIZE_MAX, EOF, EOF, f);
  REQUIRE(r == 2);
  REQUIRE(size == 10);
  REQUIRE(memcmp(line, "\0f\0eeea\nb\0", 10) == 0);

  r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\r', f);
  REQUIRE(r == -1);

  // Sixteen records of 501 bytes, ending alternately in CR and LF.
  rewind(f);
  for (int i = 0; i < 16; ++i) fprintf(f, "%500x%c", i, i % 2 == 0 ? '\r' : '\n');
  rewind(f);

  char expected[7100];
  r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\r', f);
  REQUIRE(r == 501);
  REQUIRE(size > 501);
  snprintf(expected, sizeof expected, "%500x\r", 0);
  REQUIRE(strcmp(line, expected) == 0);

  r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\r', f);
  REQUIRE(r == 501);
  REQUIRE(size > 501);
  snprintf(expected, sizeof expected, "%500x\n", 1);
  REQUIRE(strcmp(line, expected) == 0);

  // Records 2 to 14, then record 15 up to its 'f'.
  r = getndelim2(&line, &size, 0, SIZE_MAX, 'g', 'f', f);
  REQUIRE(r == 7013);
  REQUIRE(size > 7013);
  snprintf(expected, sizeof expected, "%500x", 15);
  REQUIRE(strcmp(line + 6513, expected) == 0);

  r = getndelim2(&line, &size, 7013, SIZE_MAX, EOF, EOF, f);
  REQUIRE(r == 1);
  snprintf(expected, sizeof expected, "%500x\n", 15);
  REQUIRE(strcmp(line + 6513, expected) == 0);

  // At end of file a NUL is still written at the offset.
  r = getndelim2(&line, &size, 7013, SIZE_MAX, EOF, EOF, f);
  snprintf(expected, sizeof expected, "%500x", 15);
  REQUIRE(strcmp(line + 6513, expected) == 0);
  REQUIRE(r == -1);

  free(line);
  REQUIRE(rpl_fclose(f) == 0);
  remove(kFile);
  return 0;
}
