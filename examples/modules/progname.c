/* progname: a short example, compiled and run by make test. */
#include <portkit/progname.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  (void)argc;
  set_program_name(argv[0]);
  fprintf(stderr, "%s: messages start with the program's name\n", program_name);
  return program_name == NULL || strcmp(program_name, argv[0]) != 0;
}
