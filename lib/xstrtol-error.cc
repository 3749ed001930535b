#include "xstrtol-error.h"

#include <error.h>
#include <getopt.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include "exitfail.h"

namespace {

// Looks up entry INDEX of a table that ends with a null name, or returns
// null when the table has no such entry.
const char *long_option_name(const struct option *table, int index) {
  if (table == nullptr) return nullptr;
  for (int i = 0; i < index; ++i)
    if (table[i].name == nullptr) return nullptr;
  return table[index].name;
}

} // namespace

void xstrtol_fatal(strtol_error err, int opt_idx, char c, const struct option *long_options,
                   const char *arg) {
  const char *msgid;
  switch (err) {
  case XSTRTOL_OVERFLOW: msgid = "%s%s argument '%s' too large"; break;
  case XSTRTOL_INVALID_SUFFIX:
  case XSTRTOL_INVALID_SUFFIX_OVERFLOW: msgid = "invalid suffix in %s%s argument '%s'"; break;
  case XSTRTOL_INVALID: msgid = "invalid %s%s argument '%s'"; break;
  default: abort();
  }

  // -1 drops one hyphen ("-X"), -2 both ("X"); any lower index would point
  // before the string.
  const char *hyphens = "--";
  char short_name[2] = {c, '\0'};
  const char *option;
  if (opt_idx < 0) {
    if (opt_idx < -2) abort();
    hyphens -= opt_idx;
    option = short_name;
  } else {
    option = long_option_name(long_options, opt_idx);
    if (option == nullptr) abort();
  }

  error(exit_failure, 0, dcgettext(nullptr, msgid, LC_MESSAGES), hyphens, option, arg);
  abort(); // error returns only when exit_failure is 0
}
