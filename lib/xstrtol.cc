/*
 * Instantiates the shared conversion for long, with strtol as the parser of the digits.
 */
#include "xstrtol.h"

#include <stdlib.h>

#include "internal/numeric/xstrtol-template.h"

strtol_error xstrtol(const char *s, char **ptr, int base, long *val, const char *valid_suffixes) {
  return portkit::xstrtol_impl::convert<long, strtol>("xstrtol", s, ptr, base, val, valid_suffixes);
}
