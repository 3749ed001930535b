// The locale of a fuzz input: C or C.UTF-8, switched only when it changes
// (setlocale is far slower than the calls under test).
#ifndef PORTKIT_FUZZ_LOCALE_H
#define PORTKIT_FUZZ_LOCALE_H

#include <locale.h>
#include <stdlib.h>

inline void use_locale(bool utf8) {
  static int current = -1;
  if (current == int(utf8)) return;
  if (setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C") == nullptr) abort();
  current = int(utf8);
}

#endif
