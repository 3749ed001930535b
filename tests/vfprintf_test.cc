// rpl_vfprintf, rpl_vprintf and fseterr on real streams.
#include <portkit/fseterr.h>
#include <portkit/vfprintf.h>
#include <portkit/vprintf.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/alloc-fail.h"
#include "support/printf-call.h"

namespace {

using printf_call::fprint;
using printf_call::print;

// Reads the whole stream back from its start and leaves it at end of file. rewind() also clears
// the error indicator, so a test must check ferror() before it calls this.
std::string contents(FILE *fp) {
  fflush(fp);
  rewind(fp);
  std::string s;
  for (int c; (c = getc(fp)) != EOF;) s += static_cast<char>(c);
  return s;
}

TEST(RplVfprintf, WritesAndCounts) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fprint(fp, "%2$s=%1$d;%3$Lf", 7, "x", 0.0L), 12);
  EXPECT_EQ(contents(fp), "x=7;0.000000");
  EXPECT_EQ(ferror(fp), 0);
  fclose(fp);
}

TEST(RplVfprintf, StraightIntoTheStreamBuffer) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  // Static, because the stream may use the buffer until it is closed, and a failing ASSERT returns
  // from the test without reaching fclose().
  static char buffer[1 << 14];
  ASSERT_EQ(setvbuf(fp, buffer, _IOFBF, sizeof buffer), 0);
  ASSERT_EQ(fputs("warm", fp), 1); // the stream is writing now
  const std::string big(5000, 'x');
  alloc_fail::reset();
  // The nine extra bytes are "|42|" and "  2.2": 2.25 is an exact tie, rounded to even and padded
  // to width 5. With "warm" that makes 5013 bytes, well inside the 16384 of the buffer.
  EXPECT_EQ(fprint(fp, "%s|%d|%5.1f", big.c_str(), 42, 2.25), 5000 + 9);
  EXPECT_EQ(alloc_fail::count(), 0); // neither the stack array nor the heap
  // A text longer than the free space goes out through the heap.
  const std::string huge(sizeof buffer, 'y');
  EXPECT_EQ(fprint(fp, "<%s>", huge.c_str()), static_cast<int>(huge.size() + 2));
  // A failure in the middle leaves nothing behind in the buffer.
  EXPECT_EQ(fprint(fp, "abc%d%y", 1), -1);
  EXPECT_NE(ferror(fp), 0);
  clearerr(fp);
  EXPECT_EQ(contents(fp), "warm" + big + "|42|  2.2<" + huge + ">");
  fclose(fp);
}

TEST(RplVfprintf, ThreadsWriteWholeTexts) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([fp, t] {
      // One call per line: whole lines in the file then show that a call's output is not
      // interleaved with another thread's.
      for (int i = 0; i < kLines; ++i) fprint(fp, "<%d:%05d:%s>\n", t, i, "abcdefghij");
    });
  for (auto &th : threads) th.join();
  const std::string text = contents(fp);
  fclose(fp);
  // Every line whole, each thread's in order.
  int next[kThreads] = {};
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t end = text.find('\n', at);
    // Must stop the test here: npos + 1 wraps to 0, and the loop would start over at the first
    // line.
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    int t = -1, i = -1;
    char tail[16] = {};
    // Three matches do not prove the line is whole, since sscanf() reports 3 even if the closing
    // ">" is missing. The line is therefore rebuilt and compared below.
    ASSERT_EQ(sscanf(line.c_str(), "<%d:%d:%10[a-j]>", &t, &i, tail), 3) << line;
    // Guards the index into next[].
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(i, next[t]++) << line;
    char want[32];
    snprintf(want, sizeof want, "<%d:%05d:abcdefghij>", t, i);
    EXPECT_EQ(line, want);
    at = end + 1;
  }
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
}

TEST(RplVfprintf, LineAndUnbufferedStreamsWriteThrough) {
  for (const int mode : {_IOLBF, _IONBF}) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(setvbuf(fp, nullptr, mode, 0), 0);
    ASSERT_EQ(fputs("a\n", fp), 1);
    EXPECT_EQ(fprint(fp, "%s\n%d", "line", 7), 6);
    EXPECT_EQ(contents(fp), "a\nline\n7");
    fclose(fp);
  }
}

TEST(RplVfprintf, StackArrayUntil1998Bytes) {
  // Unbuffered: the text never goes into the stream's own buffer.
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(setvbuf(fp, nullptr, _IONBF, 0), 0);
  ASSERT_EQ(fputs("warm", fp), 1);
  const std::string s1998(1998, 'a'), s1999(1999, 'b'), lit1999(1999, 'c');
  alloc_fail::reset();
  // The strings exist before the reset, so the count covers the print call alone.
  EXPECT_EQ(fprint(fp, "%s", s1998.c_str()), 1998);
  EXPECT_EQ(alloc_fail::count(), 0);
  alloc_fail::reset();
  // The same length that needs the heap through "%s" needs none here, where the format is plain
  // text without a directive.
  EXPECT_EQ(fprint(fp, lit1999.c_str()), 1999);
  EXPECT_EQ(alloc_fail::count(), 0);
  alloc_fail::reset();
  EXPECT_EQ(fprint(fp, "%s", s1999.c_str()), 1999);
  EXPECT_GE(alloc_fail::count(), 1);
  EXPECT_EQ(contents(fp), "warm" + s1998 + lit1999 + s1999);
  fclose(fp);
}

TEST(RplVfprintf, RejectedFormatWritesNothingAndFlagsError) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  errno = 0;
  EXPECT_EQ(fprint(fp, "abc%y", 1), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_NE(ferror(fp), 0);
  clearerr(fp);
  EXPECT_EQ(contents(fp), "");
  // Out of memory likewise: nothing written, error flagged.
  const std::string big(5000, 'z');
  {
    // The block ends the scope before contents() has to grow a string of its own.
    alloc_fail::scope fail(1);
    errno = 0;
    EXPECT_EQ(fprint(fp, "%s", big.c_str()), -1);
    EXPECT_EQ(errno, ENOMEM);
  }
  EXPECT_NE(ferror(fp), 0);
  clearerr(fp);
  EXPECT_EQ(contents(fp), "");
  fclose(fp);
}

TEST(RplVfprintf, EmptyNumberFromTheCLibraryFlagsError) {
  // glibc's snprintf writes nothing for these precisions and reports
  // success; a number is never empty.
  for (const char *fmt : {"ab%.2147483647F", "ab%.2147483647Lf"}) {
    SCOPED_TRACE(fmt);
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    errno = 0;
    // The second to last character tells the formats apart: 'L' takes a long double, '7' a double.
    // A mismatched argument would be undefined behaviour.
    EXPECT_EQ(fmt[strlen(fmt) - 2] == 'L' ? fprint(fp, fmt, 1.5L) : fprint(fp, fmt, 1.5), -1);
    // "1." and 2147483647 decimals are more than an int can count.
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_NE(ferror(fp), 0);
    clearerr(fp);
    EXPECT_EQ(contents(fp), "");
    fclose(fp);
  }
}

TEST(RplVfprintf, ReadOnlyStream) {
  // /dev/null accepts writes, so the failure comes from the read-only mode and not from the
  // device.
  FILE *fp = fopen("/dev/null", "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fprint(fp, "%d", 42), -1);
  EXPECT_NE(ferror(fp), 0);
  fclose(fp);
}

TEST(RplVfprintf, FailedWriteKeepsItsErrno) {
  FILE *fp = fopen("/dev/full", "w");
  if (fp == nullptr) GTEST_SKIP() << "no /dev/full";
  // Without a buffer the device's ENOSPC shows up during the print call, not later at a flush or
  // fclose().
  setvbuf(fp, nullptr, _IONBF, 0);
  const std::string big(3000, 'q'); // a heap block, freed after the write
  errno = 0;
  EXPECT_EQ(fprint(fp, "%s", big.c_str()), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_NE(ferror(fp), 0);
  errno = 0;
  // Short enough to need no heap block. errno was reset, so ENOSPC has to come from this second
  // write.
  EXPECT_EQ(fprint(fp, "short"), -1);
  EXPECT_EQ(errno, ENOSPC);
  fclose(fp);
}

TEST(RplVprintf, WritesToStandardOutput) {
  // Text still pending in stdout would otherwise end up in the capture file.
  fflush(stdout);
  FILE *capture = tmpfile();
  ASSERT_NE(capture, nullptr);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(fileno(capture), 1), 1);
  const int n = print("%2$d %1$d", 33, 55);
  // Flush before descriptor 1 is restored, or the text would go to the real output. The checks
  // wait until after that too, so that their messages stay out of the capture.
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(contents(capture), "55 33");
  fclose(capture);
}

TEST(Fseterr, SetsOnlyTheErrorIndicator) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(fputs("abc", fp), 1);
  rewind(fp);
  ASSERT_EQ(getc(fp), 'a');
  EXPECT_EQ(ferror(fp), 0);
  // Set in the middle of reading, so that the next getc() shows that position and buffered input
  // survive.
  fseterr(fp);
  EXPECT_NE(ferror(fp), 0);
  EXPECT_EQ(feof(fp), 0);
  EXPECT_EQ(getc(fp), 'b'); // the stream reads on as before
  clearerr(fp);
  EXPECT_EQ(ferror(fp), 0);
  fclose(fp);
}

} // namespace
