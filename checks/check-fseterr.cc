// fseterr sets the very bit that ferror reports and clearerr clears. A
// failure ends in a bare abort: this program has no report stream.
#include <portkit/fseterr.h>

#include <stdio.h>
#include <stdlib.h>

int main() {
  if (ferror(stdout) != 0) abort();
  fseterr(stdout);
  if (ferror(stdout) == 0) abort();
  clearerr(stdout);
  if (ferror(stdout) != 0) abort();
  return 0;
}
