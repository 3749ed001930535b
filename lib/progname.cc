/*
 * Derives the name for messages from argv[0] as a pointer into that string, dropping only
 * libtool's directory and prefix.
 */
#include "progname.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *program_name = nullptr;

void set_program_name(const char *argv0) {
  if (argv0 == nullptr) {
    fputs("A NULL argv[0] was passed through an exec system call.\n", stderr);
    abort();
  }

  const char *name = argv0;
  if (const char *slash = strrchr(argv0, '/')) {
    const char *base = slash + 1;
    constexpr char kLibs[] = "/.libs/";
    // Seven, without the NUL; the length test below keeps memcmp from reading before argv0.
    constexpr size_t kLibsLen = sizeof kLibs - 1;
    // A libtool wrapper runs the real binary from .libs/, possibly as lt-NAME.
    if (static_cast<size_t>(base - argv0) >= kLibsLen &&
        memcmp(base - kLibsLen, kLibs, kLibsLen) == 0) {
      name = base;
      if (strncmp(base, "lt-", 3) == 0) {
        name = base + 3;
        program_invocation_short_name = const_cast<char *>(name);
      }
    }
  }
  // Other paths stay whole: "/usr/bin/ls" is kept, while "a/.libs/lt-ls" gives "ls".
  program_name = name;
  program_invocation_name = const_cast<char *>(name);
}
