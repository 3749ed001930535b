/* A shared library of one function that needs libacl, with the SONAME and
   the function of libportkit.so that program.c uses: what a program pays
   for one more shared object that needs libacl, whatever the object holds. */
#include <stddef.h>
#include <sys/acl.h>

__attribute__((visibility("default"))) char *asnprintf(char *buf, size_t *len, const char *fmt,
                                                       ...) {
  (void)len;
  (void)fmt;
  acl_free(buf);
  return NULL;
}
