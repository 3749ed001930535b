// xstrtol_fatal: the message for each code and each form of option, the
// exit status taken from exit_failure, and the aborts on caller errors.
#include <portkit/exitfail.h>
#include <portkit/xstrtol-error.h>

#include <gtest/gtest.h>

#include <error.h>
#include <getopt.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "support/emulator.h"

namespace {

// error() writes this instead of the program name, so that each death test
// can match the whole of standard error.
void print_tag() { fputs("prog: ", stderr); }

// A pattern for the whole of standard error: LEAD, the message and a newline.
std::string whole(const std::string &message, const std::string &lead = "prog: ") {
  std::string re = "^";
  for (char c : lead + message) {
    if (strchr("\\^$.|?*+()[]{}", c) != nullptr) re += '\\';
    re += c;
  }
  re += '\n';
  re += portkit_test::abort_noise();
  re += '$';
  return re;
}

const struct option kLongOptions[] = {
    {"block-size", required_argument, nullptr, 'B'},
    {"lines", required_argument, nullptr, 'n'},
    {nullptr, 0, nullptr, 0},
};

class XstrtolFatalDeathTest : public ::testing::Test {
protected:
  void SetUp() override { error_print_progname = print_tag; }
  void TearDown() override { error_print_progname = nullptr; }
};

TEST_F(XstrtolFatalDeathTest, MessageForEachCodeAndOptionForm) {
  struct row {
    strtol_error code;
    int opt_idx;
    const char *message;
  };
  const row rows[] = {
      {XSTRTOL_INVALID_SUFFIX, -2, "invalid suffix in X argument '1K'"},
      {XSTRTOL_INVALID_SUFFIX, -1, "invalid suffix in -X argument '1K'"},
      {XSTRTOL_INVALID_SUFFIX, 0, "invalid suffix in --block-size argument '1K'"},
      {XSTRTOL_INVALID_SUFFIX_OVERFLOW, -2, "invalid suffix in X argument '1K'"},
      {XSTRTOL_INVALID_SUFFIX_OVERFLOW, 1, "invalid suffix in --lines argument '1K'"},
      {XSTRTOL_OVERFLOW, -2, "X argument '1K' too large"},
      {XSTRTOL_OVERFLOW, -1, "-X argument '1K' too large"},
      {XSTRTOL_OVERFLOW, 1, "--lines argument '1K' too large"},
      {XSTRTOL_INVALID, -2, "invalid X argument '1K'"},
      {XSTRTOL_INVALID, -1, "invalid -X argument '1K'"},
      {XSTRTOL_INVALID, 0, "invalid --block-size argument '1K'"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.message);
    EXPECT_EXIT(xstrtol_fatal(r.code, r.opt_idx, 'X', kLongOptions, "1K"),
                ::testing::ExitedWithCode(1), whole(r.message));
  }
}

TEST_F(XstrtolFatalDeathTest, ExitStatusComesFromExitFailure) {
  EXPECT_EXIT(
      {
        exit_failure = 3;
        xstrtol_fatal(XSTRTOL_INVALID, -2, 'n', nullptr, "x");
      },
      ::testing::ExitedWithCode(3), whole("invalid n argument 'x'"));
  // error() returns when the status is 0; the message is out, then abort.
  EXPECT_EXIT(
      {
        exit_failure = 0;
        xstrtol_fatal(XSTRTOL_OVERFLOW, -1, 'n', nullptr, "99");
      },
      ::testing::KilledBySignal(SIGABRT), whole("-n argument '99' too large"));
}

TEST_F(XstrtolFatalDeathTest, WithoutTheHookTheProgramNameLeads) {
  error_print_progname = nullptr;
  EXPECT_EXIT(
      xstrtol_fatal(XSTRTOL_INVALID_SUFFIX, -2, 'X', nullptr, "1K"), ::testing::ExitedWithCode(1),
      whole("invalid suffix in X argument '1K'", std::string(program_invocation_name) + ": "));
}

TEST_F(XstrtolFatalDeathTest, StandardOutputIsFlushedFirst) {
  // With exit_failure 0 the process ends in abort(), which flushes nothing:
  // a pending line reaches the file only if error() flushed it.
  const std::string probe = ::testing::TempDir() + "xstrtol-error-flush";
  EXPECT_EXIT(
      {
        if (freopen(probe.c_str(), "w", stdout) == nullptr) _exit(9);
        fputs("pending\n", stdout);
        exit_failure = 0;
        xstrtol_fatal(XSTRTOL_INVALID, -2, 'X', nullptr, "x");
      },
      ::testing::KilledBySignal(SIGABRT), whole("invalid X argument 'x'"));
  FILE *f = fopen(probe.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[32] = {};
  EXPECT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "pending\n");
  fclose(f);
  remove(probe.c_str());
}

TEST_F(XstrtolFatalDeathTest, CallerErrorsAbortWithoutMessage) {
  EXPECT_EXIT(xstrtol_fatal(XSTRTOL_OK, -2, 'X', nullptr, "1"), ::testing::KilledBySignal(SIGABRT),
              portkit_test::silent_stderr());
  EXPECT_EXIT(xstrtol_fatal(static_cast<strtol_error>(5), -2, 'X', nullptr, "1"),
              ::testing::KilledBySignal(SIGABRT), portkit_test::silent_stderr());
  // Below -2 the hyphens would start before their string.
  EXPECT_EXIT(xstrtol_fatal(XSTRTOL_INVALID, -3, 'X', nullptr, "1"),
              ::testing::KilledBySignal(SIGABRT), portkit_test::silent_stderr());
  // A long-option index needs a table with that entry.
  EXPECT_EXIT(xstrtol_fatal(XSTRTOL_INVALID, 0, 'X', nullptr, "1"),
              ::testing::KilledBySignal(SIGABRT), portkit_test::silent_stderr());
  EXPECT_EXIT(xstrtol_fatal(XSTRTOL_INVALID, 2, 'X', kLongOptions, "1"),
              ::testing::KilledBySignal(SIGABRT), portkit_test::silent_stderr());
  EXPECT_EXIT(xstrtol_fatal(XSTRTOL_INVALID, 5, 'X', kLongOptions, "1"),
              ::testing::KilledBySignal(SIGABRT), portkit_test::silent_stderr());
}

TEST(ExitFailure, StartsAtOne) { EXPECT_EQ(exit_failure, 1); }

} // namespace
