// The emulator a cross build's tests run under (CMAKE_CROSSCOMPILING_EMULATOR,
// passed by CTest as PORTKIT_TEST_EMULATOR, its words separated by blanks),
// for the tests that start their own binary again or judge what an aborting
// child wrote. Natively both helpers change nothing.
#ifndef PORTKIT_TEST_SUPPORT_EMULATOR_H
#define PORTKIT_TEST_SUPPORT_EMULATOR_H

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace portkit_test {

inline const char *emulator() {
  const char *e = getenv("PORTKIT_TEST_EMULATOR");
  return e != nullptr && *e != '\0' ? e : nullptr;
}

// execv(PATH, ARGV), through the emulator when there is one: a foreign
// binary cannot be executed directly. Returns only on failure.
inline void exec_program(const char *path, char *const argv[]) {
  const char *e = emulator();
  if (e == nullptr) {
    execv(path, argv);
    return;
  }
  std::string words(e);
  std::vector<char *> args;
  for (char *w = strtok(words.data(), " "); w != nullptr; w = strtok(nullptr, " "))
    args.push_back(w);
  std::string program(path);
  args.push_back(program.data());
  for (int i = 1; argv[0] != nullptr && argv[i] != nullptr; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp(args[0], args.data());
}

// A regular expression for what the emulator adds to standard error when
// the program it runs aborts (qemu-user's line), to put at the end of a
// death test's pattern for the whole of standard error; empty natively.
inline std::string abort_noise() {
  return emulator() != nullptr ? "(qemu: uncaught target signal 6 \\(Aborted\\) - core dumped\n)?"
                               : "";
}

// The death-test style for a test that wants "threadsafe": there the child
// starts the test binary again, which under an emulator is a foreign binary
// that cannot be executed, and the child's abort at that would pass for the
// death expected. Under an emulator the child forks instead ("fast").
inline const char *threadsafe_death_test_style() {
  return emulator() != nullptr ? "fast" : "threadsafe";
}

// A pattern for an empty standard error, but for that line.
inline std::string silent_stderr() {
  std::string re = "^";
  re += abort_noise();
  re += '$';
  return re;
}

} // namespace portkit_test

#endif
