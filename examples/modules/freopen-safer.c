/* freopen-safer: a short example, compiled and run by make test. */
#include <portkit/freopen-safer.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  close(STDIN_FILENO);
  /* stdout reopened: it must not land on the closed descriptor 0. */
  if (freopen_safer("/dev/null", "w", stdout) == NULL) return 1;
  return fileno(stdout) != STDOUT_FILENO;
}
