// check-freadptr2: freadptr sees buffered input exactly when the C library
// has read ahead of what the program consumed.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <portkit/freadptr.h>

#include "check.h"

int main(int argc, char **argv) {
  REQUIRE(argc == 2);
  const int n = static_cast<int>(strtol(argv[1], nullptr, 10));
  size_t size;
  if (n > 0) {
    char *buf = static_cast<char *>(malloc(n));
    REQUIRE(fread(buf, 1, n, stdin) == static_cast<size_t>(n));
    free(buf);
  } else if (n == 0) {
    // Nothing is buffered before the first read.
    size = 0;
    freadptr(stdin, &size);
    REQUIRE(static_cast<int>(size) == 0);
    return 0;
  }

  const off_t pos = lseek(0, 0, SEEK_CUR);
  size = 0;
  freadptr(stdin, &size);
  if (pos == n)
    REQUIRE(static_cast<int>(size) == 0);
  else
    REQUIRE(static_cast<int>(size) != 0);
  return 0;
}
