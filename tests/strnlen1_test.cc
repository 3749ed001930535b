#include <portkit/strnlen1.h>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

TEST(Strnlen1, LengthWithTerminatorOrTheBound) {
  EXPECT_EQ(strnlen1("", 5), 1u);
  EXPECT_EQ(strnlen1("abc", 5), 4u);
  EXPECT_EQ(strnlen1("abc", 4), 4u);
  EXPECT_EQ(strnlen1("abc", 3), 3u);
  EXPECT_EQ(strnlen1("abc", 1), 1u);
  EXPECT_EQ(strnlen1("a\0b", 3), 2u);
}

TEST(Strnlen1, ReadsNothingAtOrPastTheBound) {
  // Three bytes before an inaccessible page.
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  char *two = static_cast<char *>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(two, MAP_FAILED);
  ASSERT_EQ(mprotect(two + page, page, PROT_NONE), 0);
  char *s = two + page - 3;
  memcpy(s, "xyz", 3);
  EXPECT_EQ(strnlen1(s, 3), 3u);
  EXPECT_EQ(strnlen1(two + page, 0), 0u);
  munmap(two, 2 * page);
}

} // namespace
