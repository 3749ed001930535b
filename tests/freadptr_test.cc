// freadptr and freadahead on files, pipes and memory streams.
#include <portkit/freadahead.h>
#include <portkit/freadptr.h>

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "fread-sources.h"

namespace {

using fread_sources::Kind;
using fread_sources::Source;

// Checks that the bytes freadptr exposes and the count from freadahead agree as a stream is read,
// pushed back, drained or switched to output. Each parameterised test builds its own Source and
// moves it with plain stdio calls, since nothing is buffered until a first read. Where freadptr
// must return null, size is preset to an arbitrary value that has to survive the call.
class FreadptrOn : public ::testing::TestWithParam<Kind> {};

constexpr char kText[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// Leaves out the terminating NUL: 10 digits and 26 letters make 36.
constexpr size_t kLen = sizeof kText - 1;

TEST_P(FreadptrOn, FreshStreamHasNothingBuffered) {
  Source src(GetParam(), kText);
  size_t size = 12345;
  EXPECT_EQ(freadptr(src.fp(), &size), nullptr);
  EXPECT_EQ(size, 12345u); // not written
  EXPECT_EQ(freadahead(src.fp()), 0u);
}

TEST_P(FreadptrOn, AfterFgetcHandsOutTheFollowingBytes) {
  Source src(GetParam(), kText);
  ASSERT_EQ(fgetc(src.fp()), '0');
  size_t size = 0;
  const char *p = freadptr(src.fp(), &size);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(size, 1u);
  // One byte is consumed, so at most 35 remain; the lower bound leaves room for a buffer filled
  // only in part.
  ASSERT_LE(size, kLen - 1);
  EXPECT_EQ(std::string(p, size), std::string(kText + 1, size));
  EXPECT_EQ(freadahead(src.fp()), size);
}

TEST_P(FreadptrOn, UngetcOfTheSameByteStepsBack) {
  Source src(GetParam(), kText);
  ASSERT_EQ(fgetc(src.fp()), '0');
  size_t before = 0;
  ASSERT_NE(freadptr(src.fp(), &before), nullptr);
  ASSERT_EQ(ungetc('0', src.fp()), '0');
  size_t size = 0;
  const char *p = freadptr(src.fp(), &size);
  ASSERT_NE(p, nullptr);
  // glibc takes back a matching byte by moving the read pointer, so the bytes stay in one run: 35
  // before gives 36 now, starting at '0'.
  EXPECT_EQ(size, before + 1);
  EXPECT_EQ(std::string(p, size), std::string(kText, size));
  EXPECT_EQ(freadahead(src.fp()), before + 1);
}

TEST_P(FreadptrOn, UngetcOfAnotherByteHandsOutOnlyThePushBack) {
  Source src(GetParam(), kText);
  ASSERT_EQ(fgetc(src.fp()), '0');
  ASSERT_EQ(fgetc(src.fp()), '1');
  size_t rest = 0;
  ASSERT_NE(freadptr(src.fp(), &rest), nullptr);
  ASSERT_EQ(ungetc('@', src.fp()), '@');
  size_t size = 0;
  const char *p = freadptr(src.fp(), &size);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(size, 1u);
  EXPECT_EQ(*p, '@');
  // A different byte goes to a separate push-back area. freadptr shows that area alone, while
  // freadahead adds both: 1 + 34 = 35 when the whole text was buffered.
  EXPECT_EQ(freadahead(src.fp()), 1 + rest);
  // Consuming the push-back byte leaves the main buffer where it was.
  EXPECT_EQ(fgetc(src.fp()), '@');
  EXPECT_EQ(fgetc(src.fp()), '2');
}

TEST_P(FreadptrOn, DrainedStreamHasNothingBuffered) {
  Source src(GetParam(), kText);
  char buf[kLen];
  ASSERT_EQ(fread(buf, 1, kLen, src.fp()), kLen);
  size_t size = 7;
  EXPECT_EQ(freadptr(src.fp(), &size), nullptr);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(freadahead(src.fp()), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreadptrOn,
                         ::testing::Values(Kind::kFile, Kind::kPipe, Kind::kMemory),
                         [](const auto &info) { return fread_sources::name(info.param); });

TEST(Freadptr, PendingOutputOnAnUpdateStream) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_GE(fputs("hello world", fp), 0);
  rewind(fp);
  ASSERT_EQ(fgetc(fp), 'h');
  size_t size = 0;
  ASSERT_NE(freadptr(fp, &size), nullptr); // input buffered ...
  // C requires a positioning call between reading and writing on an update stream.
  ASSERT_EQ(fseek(fp, 0, SEEK_CUR), 0);
  ASSERT_NE(fputc('X', fp), EOF); // ... then output pending
  size = 99;
  EXPECT_EQ(freadptr(fp, &size), nullptr);
  EXPECT_EQ(size, 99u);
  EXPECT_EQ(freadahead(fp), 0u);
  fclose(fp);
}

} // namespace
