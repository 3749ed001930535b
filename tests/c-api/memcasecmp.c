/*
 * Compares 3 bytes without regard to case, going past an embedded NUL.
 */
#include <portkit/memcasecmp.h>

int main(void) { return memcasecmp("a\0B", "A\0b", 3) == 0 ? 0 : 1; }
