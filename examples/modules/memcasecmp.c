/* memcasecmp: a short example, compiled and run by make test. */
#include <portkit/memcasecmp.h>

int main(void) {
  /* NUL bytes are ordinary bytes. */
  return memcasecmp("Key\0A", "kEY\0a", 5) != 0;
}
