/* The C program whose start-up is measured: on its own, linked to libacl,
   and linked to libportkit.so (or to minimal.c's library in its place).
   Each library's function is referenced on a path that never runs, so the
   programs differ only in what the dynamic loader maps, relocates and
   initialises. */
#if defined(STARTUP_WITH_PORTKIT)
#include <portkit/vasnprintf.h>
#elif defined(STARTUP_WITH_ACL)
#include <sys/acl.h>
#endif

#include <stdlib.h>

int main(int argc, char **argv) {
  if (argc > 1 && argv[1][0] == 'x') {
#if defined(STARTUP_WITH_PORTKIT)
    size_t len = 0;
    free(asnprintf(NULL, &len, "%s", argv[1]));
#elif defined(STARTUP_WITH_ACL)
    acl_free(acl_get_file(argv[1], ACL_TYPE_ACCESS));
#endif
  }
  return 0;
}
