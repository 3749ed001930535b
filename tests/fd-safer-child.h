// Scenarios of the safe-descriptor tests close standard descriptors, so
// they run in a forked child: the test runner's own descriptors stay intact,
// and process-wide state (rpl_fcntl's cache) starts fresh in each.
//
//   EXPECT_CHILD([&] { ... CHILD_REQUIRE(cond); ... });
//
// A failed CHILD_REQUIRE sends its line through a pipe (on a descriptor
// above 2, opened before the child closes anything) and ends the child.
#ifndef PORTKIT_TESTS_FD_SAFER_CHILD_H
#define PORTKIT_TESTS_FD_SAFER_CHILD_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bitset>
#include <string>

namespace fd_child {

inline int report_fd = -1;

[[noreturn]] inline void fail(int line) {
  char text[32];
  const int n = snprintf(text, sizeof text, "%d", line);
  ssize_t ignored = write(report_fd, text, static_cast<size_t>(n));
  (void)ignored;
  _exit(1);
}

// Runs BODY in a child; returns "" when it finished with every expectation
// held, otherwise what went wrong.
template <class F> std::string run(F body) {
  int p[2];
  if (pipe(p) != 0) return "pipe failed";
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(p[0]);
    report_fd = p[1];
    body();
    _exit(0);
  }
  close(p[1]);
  char text[32];
  const ssize_t n = read(p[0], text, sizeof text - 1);
  close(p[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n > 0)
    return std::string("CHILD_REQUIRE failed at line ") + std::string(text, static_cast<size_t>(n));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended abnormally";
  return "";
}

constexpr int kScan = 256;
using fd_set_t = std::bitset<kScan>;

// The descriptors below kScan that are open.
inline fd_set_t open_fds() {
  fd_set_t open;
  for (int fd = 0; fd < kScan; ++fd)
    if (fcntl(fd, F_GETFD) != -1) open.set(static_cast<size_t>(fd));
  return open;
}

inline bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }
inline bool has_cloexec(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) != 0;
}

// Leaves no descriptor from 3 upwards free: the limit on descriptors drops
// to 3 (descriptors already above it stay open).
inline bool no_free_above_2() {
  const rlimit limit{3, 3};
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace fd_child

#define CHILD_REQUIRE(cond) ((cond) ? (void)0 : ::fd_child::fail(__LINE__))
#define EXPECT_CHILD(body) EXPECT_EQ(::fd_child::run(body), "")

#endif
