/*
 * Converts text to intmax_t through the template the whole family shares, handing its result code
 * back to the caller unchanged.
 */
#include "xstrtoimax.h"

#include <inttypes.h>
#include <stdlib.h>

#include "internal/numeric/xstrtol-template.h"

strtol_error xstrtoimax(const char *s, char **ptr, int base, intmax_t *val,
                        const char *valid_suffixes) {
  return portkit::xstrtol_impl::convert<intmax_t, strtoimax>("xstrtoimax", s, ptr, base, val,
                                                             valid_suffixes);
}
