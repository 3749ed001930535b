#include <portkit/version.h>

// The string compiled into the library, not the caller's headers: that is
// what tells a program which shared library it actually runs with.
const char *portkit_version(void) { return PORTKIT_VERSION; }
