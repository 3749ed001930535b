// The scenario of check-getdelim and check-getline: one program each, the
// delimiter and the reading call differing. Reading a sample file of four
// records: the size is ignored with a null buffer, a one-byte buffer grows,
// the last record has no delimiter and keeps its embedded NUL.
#ifndef PORTKIT_CHECKS_GETDELIM_CHECK_H
#define PORTKIT_CHECKS_GETDELIM_CHECK_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <portkit/fclose.h>

#include "check.h"

namespace getdelim_check {

// READ is getdelim with DELIM, or getline (whose delimiter is newline).
template <class Read> int run(const char *file, char delim, Read read) {
  const char sample[10] = {'a', delim, 'A', delim, 'b', 'c', delim, 'd', '\0', 'f'};
  FILE *f = fopen(file, "wb");
  if (f == nullptr || fwrite(sample, 1, 10, f) != 10 || rpl_fclose(f) != 0) {
    fputs("Failed to create sample file.\n", stderr);
    remove(file);
    return 1;
  }
  f = fopen(file, "rb");
  if (f == nullptr) {
    fputs("Failed to reopen sample file.\n", stderr);
    remove(file);
    return 1;
  }

  char *line = nullptr;
  size_t len = 0;
  ssize_t r = read(&line, &len, f);
  REQUIRE(r == 2);
  REQUIRE(line[0] == 'a' && line[1] == delim && line[2] == '\0');
  REQUIRE(len > 2);

  // With a null buffer the size must be ignored.
  free(line);
  line = nullptr;
  len = SIZE_MAX / 4;
  r = read(&line, &len, f);
  REQUIRE(r == 2);
  REQUIRE(line[0] == 'A' && line[1] == delim && line[2] == '\0');
  REQUIRE(len > 2);

  free(line);
  line = static_cast<char *>(malloc(1));
  len = 1;
  r = read(&line, &len, f);
  REQUIRE(r == 3);
  REQUIRE(line[0] == 'b' && line[1] == 'c' && line[2] == delim && line[3] == '\0');
  REQUIRE(len > 3);

  r = read(&line, &len, f);
  REQUIRE(r == 3);
  REQUIRE(memcmp(line, "d\0f", 4) == 0);
  REQUIRE(len > 3);

  r = read(&line, &len, f);
  REQUIRE(r == -1);

  free(line);
  rpl_fclose(f);
  remove(file);
  return 0;
}

} // namespace getdelim_check

#endif
