// check-getline: the C library's getline.
#include <stdio.h>

#include "getdelim-check.h"

int main() {
  return getdelim_check::run("check-getline.txt", '\n', [](char **line, size_t *len, FILE *f) {
    return getline(line, len, f);
  });
}
