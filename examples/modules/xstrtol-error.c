/* xstrtol-error: a short example, compiled and run by make test. */
#include <portkit/exitfail.h>
#include <portkit/progname.h>
#include <portkit/xstrtol-error.h>
#include <portkit/xstrtoul.h>
#include <stdio.h>

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  exit_failure = 2;
  const char *arg = argc > 1 ? argv[1] : "4k";
  unsigned long size;
  strtol_error e = xstrtoul(arg, NULL, 10, &size, "k");
  if (e != XSTRTOL_OK) xstrtol_fatal(e, -1, 's', NULL, arg); /* "invalid -s argument ..." */
  printf("%lu\n", size);
  return size != 4096;
}
