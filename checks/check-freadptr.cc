// check-freadptr: what freadptr hands out on standard input after a read,
// and after a byte was given back. Its driver script feeds it the script's
// own text, once from the file and once through a pipe.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <portkit/freadptr.h>

#include "check.h"

namespace {

// The bytes of check-freadptr.sh, generated from that file by the build.
constexpr char kScript[] =
#include "check-freadptr.sh.inc"
    ;

} // namespace

int main(int argc, char **argv) {
  REQUIRE(argc == 2);
  const int n = static_cast<int>(strtol(argv[1], nullptr, 10));
  REQUIRE(n >= 0);
  char *buf = static_cast<char *>(malloc(n + 1));
  REQUIRE(fread(buf, 1, n, stdin) == static_cast<size_t>(n));
  free(buf);

  size_t size;
  if (lseek(0, 0, SEEK_CUR) == n) {
    // The C library read nothing ahead.
    REQUIRE(freadptr(stdin, &size) == nullptr);
    return 0;
  }

  char stdin_contents[sizeof kScript];
  memcpy(stdin_contents, kScript, sizeof kScript);
  const size_t available = sizeof kScript - 1 - n;
  const char *p = freadptr(stdin, &size);
  REQUIRE(p != nullptr);
  REQUIRE(size != 0);
  REQUIRE(size <= available);
  REQUIRE(memcmp(p, stdin_contents + n, size) == 0);
  const size_t first_size = size;

  // The same byte given back: the buffer is handed out as before.
  int c = fgetc(stdin);
  REQUIRE(c != EOF);
  ungetc(c, stdin);
  p = freadptr(stdin, &size);
  if (p != nullptr) {
    REQUIRE(size == first_size);
    REQUIRE(memcmp(p, stdin_contents + n, size) == 0);
  }

  // A different byte: at most the push-back area is handed out.
  c = fgetc(stdin);
  REQUIRE(c != EOF);
  ungetc('@', stdin);
  p = freadptr(stdin, &size);
  if (p == nullptr) return 0;
  REQUIRE(size == 1 || size == first_size);
  REQUIRE(p[0] == '@');
  if (size >= 2) REQUIRE(memcmp(p + 1, stdin_contents + n + 1, size - 1) == 0);
  return 0;
}
