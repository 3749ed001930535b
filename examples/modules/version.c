/* version: a short example, compiled and run by make test. */
#include <portkit/version.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  /* The headers' version and the library's: the same when the program was
     built against the library it runs with. */
  printf("built with %s, running %s\n", PORTKIT_VERSION, portkit_version());
  return strcmp(PORTKIT_VERSION, portkit_version()) != 0;
}
