// The body shared by check-xstrtol, check-xstrtoimax, check-xstrtoul and
// check-xstrtoumax: each argument is converted with base 0 and the suffixes
// "bckMw0"; a success prints "ARG->VALUE (REST)", a failure is reported by
// xstrtol_fatal as the argument of option X and ends the program.
#ifndef PORTKIT_CHECK_XSTRTO_SUFFIX_CHECK_H
#define PORTKIT_CHECK_XSTRTO_SUFFIX_CHECK_H

#include <error.h>
#include <stddef.h>

#include <portkit/progname.h>
#include <portkit/xstrtol-error.h>
#include <portkit/xstrtol.h>

namespace suffix_check {

template <class T> using member = strtol_error (*)(const char *, char **, int, T *, const char *);

// Diagnostics carry no program name, so the expected texts do not depend
// on where the program was started from.
inline void print_no_progname() {}

// PRINT(arg, value, rest) writes the program's success line.
template <class T, class Print> int run(int argc, char **argv, member<T> convert, Print print) {
  error_print_progname = print_no_progname;
  program_name = argv[0];
  for (int i = 1; i < argc; ++i) {
    char *end;
    T value;
    const strtol_error err = convert(argv[i], &end, 0, &value, "bckMw0");
    if (err != XSTRTOL_OK) xstrtol_fatal(err, -2, 'X', nullptr, argv[i]);
    print(argv[i], value, end);
  }
  return 0;
}

} // namespace suffix_check

#endif
