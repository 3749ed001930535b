// Locales for tests: the system's, and those the build generates into its
// tree (cmake/PortkitLocale.cmake: en_US.UTF-8, tr_TR.UTF-8,
// tr_TR.ISO-8859-9, de_DE.UTF-8), which the tests find beside their own
// working directory, at ../locale.
//
// A test that cannot load its locale skips, except where the locales are
// required (PORTKIT_REQUIRE_LOCALES=1, which make test sets): the build
// generates every locale a test uses, so a skip there is a lost test.
#ifndef PORTKIT_TESTS_LOCALE_SCOPE_H
#define PORTKIT_TESTS_LOCALE_SCOPE_H

#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// The leak checker's interface, in a sanitizer build; the header is not
// there on every target (the compiler's, for MIPS, has none).
#if defined(__SANITIZE_ADDRESS__)
#define PORTKIT_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PORTKIT_TEST_LSAN 1
#endif
#endif
#ifdef PORTKIT_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

// A locale for the length of one test: LC_ALL is set to NAME and put back
// to "C" at the end of the scope. ok() says whether the host has NAME.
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

inline bool locales_required() {
  const char *v = getenv("PORTKIT_REQUIRE_LOCALES");
  return v != nullptr && strcmp(v, "1") == 0;
}

// Unless OK, ends the current test: a skip, or a failure where locales are
// required. WHY is streamed into the message.
#define SKIP_WITHOUT_LOCALE(ok, why)                                                               \
  if (ok) {                                                                                        \
  } else if (locales_required())                                                                   \
    GTEST_FAIL() << why;                                                                           \
  else                                                                                             \
    GTEST_SKIP() << why

// Skips the current test when the UTF-8 locale LOC could not be set.
#define NEED_UTF8(loc) SKIP_WITHOUT_LOCALE((loc).ok(), "no C.UTF-8 locale")

// For a test that goes on without locale NAME: says it was left out, or
// fails the test where locales are required.
inline void missing_locale(const char *name) {
  if (locales_required())
    ADD_FAILURE() << "locale " << name << " cannot be loaded";
  else
    printf("[  SKIPPED ] locale %s cannot be loaded; not compared there\n", name);
}

// The build tree's generated locales, as an absolute path; "" when the
// build made none.
inline std::string generated_locale_dir() {
  char dir[PATH_MAX];
  return realpath("../locale", dir) != nullptr ? dir : "";
}

// LOCPATH pointed at the generated locales for the length of a scope; the
// system's locale directory is still searched after them (but not its
// locale archive, which LOCPATH turns off).
class GeneratedLocales {
public:
  GeneratedLocales() {
    const char *old = getenv("LOCPATH");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    const std::string dir = generated_locale_dir();
    if (!dir.empty()) setenv("LOCPATH", dir.c_str(), 1);
  }
  ~GeneratedLocales() {
    if (had_)
      setenv("LOCPATH", saved_.c_str(), 1);
    else
      unsetenv("LOCPATH");
  }
  GeneratedLocales(const GeneratedLocales &) = delete;
  GeneratedLocales &operator=(const GeneratedLocales &) = delete;

private:
  bool had_;
  std::string saved_;
};

// Sets LC_ALL to NAME, from the generated locales first, else from the
// system's; false when neither has it.
inline bool set_locale(const char *name) {
  {
    GeneratedLocales where;
    if (setlocale(LC_ALL, name) != nullptr) return true;
  }
  return setlocale(LC_ALL, name) != nullptr;
}

// newlocale with LOCPATH set leaks the C library's copy of the path (the
// leak checker of the sanitizer build reports it); the copy is the library's
// own, so its allocation is kept out of the check.
inline locale_t new_locale_from_path(const char *name) {
#ifdef PORTKIT_TEST_LSAN
  __lsan_disable();
#endif
  locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
#ifdef PORTKIT_TEST_LSAN
  __lsan_enable();
#endif
  return l;
}

// newlocale of NAME from the generated locales (or the system's directory).
inline locale_t new_generated_locale(const char *name) {
  GeneratedLocales where;
  return new_locale_from_path(name);
}

#endif
