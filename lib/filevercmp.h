/** @file
   filevercmp: file name comparison that orders embedded version numbers by
   value.

   Numbers compare by value ("9" before "10"), '~' sorts before everything,
   the end of the name included (so "a~" comes before "a"), "." and ".."
   come first and hidden names before the rest, and a file-type suffix such
   as ".tar.gz" does not disturb the comparison of the version in front of
   it. A backup name such as "a.~1~" ends in such a suffix (".~1~"), so it
   sorts after "a", as "a.txt" does. Bytes are classed by ASCII only: the
   result does not depend on the locale. No memory is allocated and no
   state is kept; safe to call from any thread.

   @code{.c}
   #include <portkit/filevercmp.h>
   #include <assert.h>

   int main(void) {
     assert(filevercmp("v1.9", "v1.10") < 0);  // numbers by value
     assert(filevercmp("a~", "a") < 0);        // '~' before the end of the name
     assert(filevercmp("a", "a.~1~") < 0);     // ".~1~" is a suffix, compared last
     assert(filevercmp("..", ".a") < 0 && filevercmp(".a", "a") < 0);
     assert(filevercmp("foo-1.9.tar.gz", "foo-1.10.tar.gz") < 0);
     return 0;
   }
   @endcode */
#ifndef PORTKIT_FILEVERCMP_H
#define PORTKIT_FILEVERCMP_H

#include "attributes.h"

PORTKIT_BEGIN_DECLS

/** Compares the NUL-terminated names A and B in version order. The order is total: only
   identical strings compare equal. Only the sign of the result means anything.
   @return a negative value when A sorts before B, a positive one when it sorts after, 0 when
   the two are identical.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
int filevercmp(const char *a, const char *b);

PORTKIT_END_DECLS

#endif
