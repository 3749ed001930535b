// A locale for the length of one test: LC_ALL is set to NAME and put back
// to "C" at the end of the scope. ok() says whether the host has NAME.
#ifndef PORTKIT_TESTS_LOCALE_SCOPE_H
#define PORTKIT_TESTS_LOCALE_SCOPE_H

#include <locale.h>

class Locale {
public:
  explicit Locale(const char *name) : ok_(setlocale(LC_ALL, name) != nullptr) {}
  ~Locale() { setlocale(LC_ALL, "C"); }
  Locale(const Locale &) = delete;
  Locale &operator=(const Locale &) = delete;
  bool ok() const { return ok_; }

private:
  bool ok_;
};

// Skips the current test when the UTF-8 locale LOC could not be set.
#define NEED_UTF8(loc)                                                                             \
  if (!(loc).ok()) GTEST_SKIP() << "no C.UTF-8 locale"

#endif
