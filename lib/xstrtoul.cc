/*
 * Runs the shared conversion for unsigned long.
 */
#include "xstrtoul.h"

#include <stdlib.h>

#include "internal/numeric/xstrtol-template.h"

strtol_error xstrtoul(const char *s, char **ptr, int base, unsigned long *val,
                      const char *valid_suffixes) {
  // Type and parser must match: strtoul clamps at ULONG_MAX, even if a wider type were named here.
  return portkit::xstrtol_impl::convert<unsigned long, strtoul>("xstrtoul", s, ptr, base, val,
                                                                valid_suffixes);
}
