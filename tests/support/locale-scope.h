// A locale for the length of one test: LC_ALL is set to NAME and put back
// to "C" at the end of the scope. ok() says whether the host has NAME.
#ifndef PORTKIT_TESTS_LOCALE_SCOPE_H
#define PORTKIT_TESTS_LOCALE_SCOPE_H

#include <locale.h>
#include <sanitizer/lsan_interface.h>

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

// newlocale with LOCPATH set leaks the C library's copy of the path (the
// leak checker of the sanitizer build reports it); the copy is the library's
// own, so its allocation is kept out of the check.
inline locale_t new_locale_from_path(const char *name) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  return l;
}

#endif
