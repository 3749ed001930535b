/*
 * Expects the stored program name to be the argv[0] pointer itself.
 */
#include <portkit/progname.h>
#include <string.h>

int main(int argc, char **argv) {
  (void)argc;
  set_program_name(argv[0]);
  return program_name == argv[0] ? 0 : 1;
}
