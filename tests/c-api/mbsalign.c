/*
 * Centres and right-aligns a two-character string in a width of four.
 */
#include <portkit/mbsalign.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char buf[8];
  size_t width = 4;
  char *a;
  int ok;
  if (mbsalign("es", buf, sizeof buf, &width, ALIGN_TO_CENTER, 0) != 4 || strcmp(buf, " es ") != 0)
    return 1;
  width = 4;
  a = ambsalign("es", &width, ALIGN_TO_RIGHT, ALIGN_BYTES_ONLY);
  /* The width is also an output: it comes back as 2, the text without its padding. */
  ok = a != NULL && strcmp(a, "  es") == 0 && width == 2;
  free(a);
  return ok ? 0 : 1;
}
