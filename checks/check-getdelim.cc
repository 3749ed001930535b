// check-getdelim: the C library's getdelim, with 'n' as the delimiter.
#include <stdio.h>

#include "getdelim-check.h"

int main() {
  return getdelim_check::run("check-getdelim.txt", 'n', [](char **line, size_t *len, FILE *f) {
    return getdelim(line, len, 'n', f);
  });
}
