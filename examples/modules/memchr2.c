/* memchr2: a short example, compiled and run by make test. */
#include <portkit/memchr2.h>
#include <string.h>

int main(void) {
  const char *line = "name=value;next";
  const char *p = memchr2(line, '=', ';', strlen(line));
  return p == NULL || p - line != 4;
}
