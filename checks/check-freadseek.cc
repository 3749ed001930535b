// check-freadseek: skipping input on standard input, through the buffer,
// the push-back area and past the end. Its driver script feeds it the
// script's own text, once from the file and once through a pipe.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <portkit/freadseek.h>

#include "check.h"

namespace {

// The bytes of check-freadseek.sh, generated from that file by the build.
const char stdin_contents[] =
#include "check-freadseek.sh.inc"
    ;

int count(const char *arg) { return static_cast<int>(strtol(arg, nullptr, 10)); }

} // namespace

int main(int argc, char **argv) {
  REQUIRE(argc == 8);
  const int r1 = count(argv[1]), s1 = count(argv[2]), r2 = count(argv[3]);
  const int s2 = count(argv[4]), r3 = count(argv[5]), s3 = count(argv[6]);
  const int r4 = count(argv[7]);
  const size_t length = strlen(stdin_contents);
  char *buf1 = static_cast<char *>(malloc(r1));
  char *buf2 = static_cast<char *>(malloc(r2));
  char *buf3 = static_cast<char *>(malloc(r3));
  char *buf4 = static_cast<char *>(malloc(r4));
  size_t pos = 0;

  REQUIRE(fread(buf1, 1, r1, stdin) == static_cast<size_t>(r1));
  REQUIRE(memcmp(buf1, stdin_contents, r1) == 0);
  pos += r1;

  REQUIRE(freadseek(stdin, s1) == 0);
  pos += s1;

  REQUIRE(fread(buf2, 1, r2, stdin) == static_cast<size_t>(r2));
  REQUIRE(memcmp(buf2, stdin_contents + pos, r2) == 0);
  pos += r2;

  // The same byte given back: no push-back area.
  int c = fgetc(stdin);
  REQUIRE(c != EOF);
  ungetc(c, stdin);
  REQUIRE(freadseek(stdin, s2) == 0);
  pos += s2;

  REQUIRE(fread(buf3, 1, r3, stdin) == static_cast<size_t>(r3));
  REQUIRE(memcmp(buf3, stdin_contents + pos, r3) == 0);
  pos += r3;

  // A different byte: it is the first one skipped.
  c = fgetc(stdin);
  REQUIRE(c != EOF);
  ungetc('@', stdin);
  REQUIRE(freadseek(stdin, s3) == 0);
  pos += s3;

  REQUIRE(fread(buf4, 1, r4, stdin) == static_cast<size_t>(r4));
  REQUIRE(memcmp(buf4, stdin_contents + pos, r4) == 0);
  pos += r4;

  REQUIRE(freadseek(stdin, length - pos) == 0);
  REQUIRE(fgetc(stdin) == EOF);
  REQUIRE(!ferror(stdin));

  REQUIRE(freadseek(stdin, 1000000) == 0);
  REQUIRE(fgetc(stdin) == EOF);
  REQUIRE(!ferror(stdin));
  free(buf1);
  free(buf2);
  free(buf3);
  free(buf4);
  return 0;
}
