// The harness every check program is built on.
//
//   REQUIRE(cond)        on failure: "FILE:LINE: assertion failed" on the
//                        report stream (FILE without directories: the file
//                        that holds the expectation), rpl_fflush, abort().
//   check::skip(msg)     writes MSG to standard error; returns 77 for main.
//   check::open_myerr()  for programs that close or replace descriptor 2:
//                        duplicates it to 10 as the report stream "myerr".
//   check::remove_leftovers("check-NAME.t")
//                        runs "rm -rf check-NAME.t*" for objects an aborted
//                        earlier run left behind.
#ifndef PORTKIT_CHECK_H
#define PORTKIT_CHECK_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <portkit/fflush.h>

namespace check {

inline constexpr int kSkip = 77;

// Where reports go; null means standard error.
inline FILE *report_stream = nullptr;

[[noreturn]] inline void fail(const char *file, int line) {
  FILE *out = report_stream != nullptr ? report_stream : stderr;
  fprintf(out, "%s:%d: assertion failed\n", file, line);
  rpl_fflush(out);
  abort();
}

inline int skip(const char *message) {
  fputs(message, stderr);
  return kSkip;
}

// Copies descriptor 2 to 10 and opens the report stream on it. Returns the
// stream (also made the report stream), or null when either step fails; the
// caller then returns 2 from main.
inline FILE *open_myerr() {
  if (dup2(2, 10) != 10) return nullptr;
  FILE *myerr = fdopen(10, "w");
  if (myerr != nullptr) report_stream = myerr;
  return myerr;
}

// A scratch-name prefix fixed at compile time. Only the characters of a
// program name are allowed, so the clean-up command below can never be
// steered by a path, a blank or a shell character.
class scratch_prefix {
public:
  template <size_t N> consteval scratch_prefix(const char (&text)[N]) : len_(N - 1) {
    static_assert(N > 1 && N < sizeof buf_, "scratch prefix length");
    for (size_t i = 0; i + 1 < N; ++i) {
      const char c = text[i];
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
      if (!ok) invalid_character_in_scratch_prefix();
      buf_[i] = c;
    }
    buf_[N - 1] = '\0';
  }
  const char *c_str() const { return buf_; }
  size_t size() const { return len_; }

private:
  static void invalid_character_in_scratch_prefix() {} // not constexpr: stops compilation
  char buf_[64] = {};
  size_t len_;
};

// Runs "rm -rf PREFIX*" once; the result is not examined.
inline void remove_leftovers(scratch_prefix prefix) {
  char command[sizeof "rm -rf " + 64 + 1];
  snprintf(command, sizeof command, "rm -rf %s*", prefix.c_str());
  int ignored = system(command);
  (void)ignored;
}

} // namespace check

#if defined(__FILE_NAME__)
#define CHECK_FILE_NAME __FILE_NAME__
#else
#define CHECK_FILE_NAME (strrchr("/" __FILE__, '/') + 1)
#endif

#define REQUIRE(cond) ((cond) ? (void)0 : ::check::fail(CHECK_FILE_NAME, __LINE__))

#endif
