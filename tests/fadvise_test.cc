#include <portkit/fadvise.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

namespace {

constexpr int kAdvice[] = {POSIX_FADV_NORMAL,
                           POSIX_FADV_SEQUENTIAL,
                           POSIX_FADV_RANDOM,
                           POSIX_FADV_WILLNEED,
                           POSIX_FADV_DONTNEED,
                           POSIX_FADV_NOREUSE,
                           4242,
                           -1};

// Every call must return normally and leave errno as the caller had it,
// whether or not the system took the hint.
TEST(Fdadvise, AnyDescriptorAndAdviceLeavesErrno) {
  FILE *file = tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_GE(fputs("some data", file), 0);
  ASSERT_EQ(fflush(file), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);

  for (int fd : {fileno(file), fds[0], -1, 99}) {
    for (int advice : kAdvice) {
      errno = 12345;
      fdadvise(fd, 0, 0, advice);
      EXPECT_EQ(errno, 12345) << "fd " << fd << " advice " << advice;
      fdadvise(fd, -1, -5, advice); // a range the system rejects
      EXPECT_EQ(errno, 12345) << "fd " << fd << " advice " << advice;
    }
  }
  close(fds[0]);
  close(fds[1]);
  fclose(file);
}

TEST(Fadvise, NullAndDescriptorlessStreamsAreIgnored) {
  char text[] = "in memory";
  FILE *memory = fmemopen(text, sizeof text - 1, "r");
  ASSERT_NE(memory, nullptr);
  ASSERT_LT(fileno(memory), 0);

  for (int advice : kAdvice) {
    errno = 12345;
    fadvise(nullptr, advice);
    fadvise(memory, advice); // fileno fails here and would set errno
    fadvise(stdin, advice);
    EXPECT_EQ(errno, 12345) << "advice " << advice;
  }
  fclose(memory);
}

// The advice is only a hint: the stream's data and position are untouched.
TEST(Fadvise, StreamReadsOnUnchanged) {
  FILE *file = tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_GE(fputs("abcdef", file), 0);
  rewind(file);
  ASSERT_EQ(getc(file), 'a');
  fadvise(file, POSIX_FADV_DONTNEED);
  fadvise(file, POSIX_FADV_SEQUENTIAL);
  EXPECT_EQ(ftell(file), 1);
  EXPECT_EQ(getc(file), 'b');
  fclose(file);
}

} // namespace
