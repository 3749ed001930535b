/*
 * Runs the shared conversion for uintmax_t.
 */
#include "xstrtoumax.h"

#include <inttypes.h>
#include <stdlib.h>

#include "internal/numeric/xstrtol-template.h"

strtol_error xstrtoumax(const char *s, char **ptr, int base, uintmax_t *val,
                        const char *valid_suffixes) {
  // The literal must stay equal to this function's name, since the base assertion reports it.
  return portkit::xstrtol_impl::convert<uintmax_t, strtoumax>("xstrtoumax", s, ptr, base, val,
                                                              valid_suffixes);
}
