/* mbsalign: a short example, compiled and run by make test. */
#include <portkit/mbsalign.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  size_t width = 9;
  char *s = ambsalign("centre", &width, ALIGN_TO_CENTER, 0);
  if (s == NULL) return 1;
  printf("[%s]\n", s);
  int ok = strcmp(s, "  centre ") == 0 && width == 6;
  free(s);
  return !ok;
}
