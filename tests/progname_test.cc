#include <portkit/progname.h>

#include <errno.h>
#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char *argv0;
  int name_offset;  // where program_name must point, as an offset into argv0
  int short_offset; // where program_invocation_short_name must point, or -1: untouched
};

class SetProgramName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SetProgramName, PointsIntoArgv0) {
  const NameCase &c = GetParam();
  char sentinel[] = "untouched";
  program_invocation_short_name = sentinel;
  set_program_name(c.argv0);
  EXPECT_EQ(program_name, c.argv0 + c.name_offset);
  EXPECT_EQ(program_invocation_name, c.argv0 + c.name_offset);
  if (c.short_offset < 0)
    EXPECT_EQ(program_invocation_short_name, sentinel);
  else
    EXPECT_EQ(program_invocation_short_name, c.argv0 + c.short_offset);
}

INSTANTIATE_TEST_SUITE_P(Paths, SetProgramName,
                         ::testing::Values(NameCase{"check-unlinkat", 0, -1},
                                           NameCase{"./check-unlinkat", 0, -1}, // directory kept
                                           NameCase{"/usr/bin/tool", 0, -1},    // directory kept
                                           NameCase{"build/.libs/lt-tool", 15,
                                                    15},                         // lt- dropped too
                                           NameCase{"build/.libs/tool", 12, -1}, // bare name
                                           NameCase{"/.libs/tool", 7, -1}, // prefix at offset 0
                                           NameCase{".libs/tool", 0, -1},  // no leading slash
                                           NameCase{"/.libs/lt-", 10, 10}, // empty after lt-
                                           NameCase{"x.libs/tool", 0, -1}, // not a .libs directory
                                           NameCase{"/a/.libs/", 9, -1})); // trailing slash

TEST(SetProgramNameDeath, NullArgv0Aborts) {
  const char *before = program_name;
  EXPECT_DEATH(set_program_name(nullptr),
               "A NULL argv\\[0\\] was passed through an exec system call\\.\n");
  EXPECT_EQ(program_name, before);
}

} // namespace
