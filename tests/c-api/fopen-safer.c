/*
 * Opens /dev/null and expects a stream whose descriptor is above 2.
 */
#include <portkit/fopen-safer.h>
#include <stdio.h>

int main(void) {
  FILE *fp = fopen_safer("/dev/null", "r");
  return fp != NULL && fileno(fp) > 2 && fclose(fp) == 0 ? 0 : 1;
}
