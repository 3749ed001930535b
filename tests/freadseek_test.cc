// freadseek on files, pipes and memory streams: through the buffer, the
// push-back area, across refills, past the end, and on read errors.
#include <portkit/freadseek.h>

#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fread-sources.h"

// Every lseek of the library goes through here and is counted; the C
// library's own streams seek internally, uncounted. (With 64-bit offsets on
// a 32-bit target the header names this lseek64, as it does the real one.)
namespace {
int lseek_calls = 0;
} // namespace

extern "C" off_t lseek(int fd, off_t offset, int whence) __THROW {
  using fn = off_t (*)(int, off_t, int);
  static const fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "lseek64"));
  ++lseek_calls;
  return real(fd, offset, whence);
}

namespace {

using fread_sources::Kind;
using fread_sources::Source;

const std::string kText = fread_sources::sample_text(20000);

class FreadseekOn : public ::testing::TestWithParam<Kind> {};

// Alternating reads of one byte and skips; after each skip the next byte
// must be the one at the model's position. A 16-byte buffer makes the
// longer skips cross refills; 9000 crosses several 4096-byte discard blocks.
TEST_P(FreadseekOn, SkipsLandWhereTheModelSays) {
  for (size_t buffer : {size_t{0}, size_t{16}}) {
    SCOPED_TRACE(buffer);
    Source src(GetParam(), kText, buffer);
    size_t pos = 0;
    for (size_t skip : {0, 1, 3, 15, 16, 17, 40, 500, 9000, 4096, 0, 2}) {
      SCOPED_TRACE(skip);
      ASSERT_EQ(freadseek(src.fp(), skip), 0);
      pos += skip;
      ASSERT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[pos]));
      ++pos;
    }
  }
}

TEST_P(FreadseekOn, ZeroOnAFreshStreamDoesNothing) {
  Source src(GetParam(), kText);
  EXPECT_EQ(freadseek(src.fp(), 0), 0);
  EXPECT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[0]));
}

TEST_P(FreadseekOn, SameByteGivenBack) {
  Source src(GetParam(), kText, 16);
  ASSERT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[0]));
  ASSERT_NE(ungetc(kText[0], src.fp()), EOF);
  ASSERT_EQ(freadseek(src.fp(), 20), 0);
  EXPECT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[20]));
}

// The pushed-back byte counts as the first one skipped, whether the skip
// ends in the push-back area, right after it, in the main buffer or beyond.
TEST_P(FreadseekOn, OtherByteGivenBackCountsAsFirstSkipped) {
  for (size_t skip : {1, 2, 5, 15, 16, 100, 5000}) {
    SCOPED_TRACE(skip);
    Source src(GetParam(), kText, 16);
    ASSERT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[0]));
    ASSERT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[1]));
    ASSERT_EQ(ungetc('@', src.fp()), '@');
    ASSERT_EQ(freadseek(src.fp(), skip), 0);
    EXPECT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[1 + skip]));
  }
}

TEST_P(FreadseekOn, PastTheEndIsNotAnError) {
  const size_t rest = kText.size() - 3;
  for (size_t skip : {rest - 1, rest, rest + 1, size_t{1000000}}) {
    SCOPED_TRACE(skip);
    Source src(GetParam(), kText);
    ASSERT_NE(fgetc(src.fp()), EOF);
    ASSERT_NE(fgetc(src.fp()), EOF);
    ASSERT_NE(fgetc(src.fp()), EOF);
    EXPECT_EQ(freadseek(src.fp(), skip), 0);
    EXPECT_EQ(fgetc(src.fp()), skip == rest - 1 ? static_cast<unsigned char>(kText.back()) : EOF);
    EXPECT_EQ(fgetc(src.fp()), EOF);
    EXPECT_FALSE(ferror(src.fp()));
  }
}

// Offsets that no off_t can reach from the current position, or that lie
// beyond what a file system allows, end up at the end: never a backward
// seek (SIZE_MAX as an off_t is -1 where size_t has 64 bits). Where it has
// 32, the same offsets by size_t's width, far beyond the text.
TEST_P(FreadseekOn, HugeOffsetsAreAtTheEndNotBehind) {
  constexpr size_t half = SIZE_MAX / 2; // INT64_MAX where size_t has 64 bits
  const std::vector<size_t> offsets = {
      SIZE_MAX, SIZE_MAX - 5, half + 1, half, half - 2, (SIZE_MAX >> 2) + 1, (SIZE_MAX >> 14) + 1};
  for (size_t skip : offsets) {
    SCOPED_TRACE(skip);
    Source src(GetParam(), kText, 16);
    for (int i = 0; i < 20; ++i) ASSERT_NE(fgetc(src.fp()), EOF);
    EXPECT_EQ(freadseek(src.fp(), skip), 0);
    EXPECT_EQ(fgetc(src.fp()), EOF);
    EXPECT_FALSE(ferror(src.fp()));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreadseekOn,
                         ::testing::Values(Kind::kFile, Kind::kPipe, Kind::kMemory),
                         [](const auto &info) { return fread_sources::name(info.param); });

// With nothing buffered, a seekable stream skips with one lseek, which a
// pipe refuses at once before the discarding read; the stream's state is
// what the skip makes it. PRE_READS bytes are taken first with a 16-byte
// buffer: 16 leaves the buffer consumed to its end, 20 leaves 12 bytes
// buffered, which the skip consumes before it seeks.
TEST(Freadseek, OneSystemCallASkipOnceTheBufferIsConsumed) {
  struct Case {
    Kind kind;
    size_t pre_reads, skip;
  } cases[] = {{Kind::kFile, 0, 1},    {Kind::kFile, 0, 5000}, {Kind::kFile, 16, 100},
               {Kind::kFile, 20, 100}, {Kind::kPipe, 0, 5000}, {Kind::kPipe, 16, 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << fread_sources::name(c.kind) << " " << c.pre_reads << " " << c.skip);
    Source src(c.kind, kText, 16);
    for (size_t i = 0; i < c.pre_reads; ++i)
      ASSERT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[i]));
    lseek_calls = 0;
    errno = 0;
    ASSERT_EQ(freadseek(src.fp(), c.skip), 0);
    EXPECT_EQ(lseek_calls, 1);
    EXPECT_EQ(errno, 0); // a refused seek on the way leaves no trace
    const size_t pos = c.pre_reads + c.skip;
    if (c.kind == Kind::kFile) {
      EXPECT_EQ(ftello(src.fp()), static_cast<off_t>(pos));
    }
    EXPECT_EQ(fgetc(src.fp()), static_cast<unsigned char>(kText[pos]));
    EXPECT_FALSE(feof(src.fp()));
    EXPECT_FALSE(ferror(src.fp()));
  }
}

// A stream made on a descriptor that is already positioned knows no offset
// at first: the skips count from the descriptor's position, then from the
// offset the stream has learnt.
TEST(Freadseek, SkipsFromADescriptorAlreadyPositioned) {
  char name[] = "/tmp/portkit-freadseek-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  ASSERT_EQ(write(fd, kText.data(), kText.size()), static_cast<ssize_t>(kText.size()));
  ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
  FILE *fp = fdopen(fd, "r");
  ASSERT_NE(fp, nullptr);
  size_t pos = 100;
  for (size_t skip : {50, 7, 5000}) {
    ASSERT_EQ(freadseek(fp, skip), 0);
    pos += skip;
    EXPECT_EQ(ftello(fp), static_cast<off_t>(pos));
    ASSERT_EQ(fgetc(fp), static_cast<unsigned char>(kText[pos]));
    ++pos;
    ASSERT_EQ(freadseek(fp, 4095), 0); // past this buffer's end
    pos += 4095;
    ASSERT_EQ(fgetc(fp), static_cast<unsigned char>(kText[pos]));
    ++pos;
  }
  fclose(fp);
}

// A stream at end of file that is skipped on by a seek can read again: the
// end-of-file indicator goes, the error indicator stays as it was.
TEST(Freadseek, SeekClearsEndOfFileOnly) {
  Source src(Kind::kFile, "abcdef");
  char rest[8];
  ASSERT_EQ(fread(rest, 1, sizeof rest, src.fp()), 6u);
  ASSERT_TRUE(feof(src.fp()));
  ASSERT_EQ(fseeko(src.fp(), 0, SEEK_SET), 0);
  ASSERT_EQ(fread(rest, 1, sizeof rest, src.fp()), 6u);
  ASSERT_TRUE(feof(src.fp()));
  EXPECT_EQ(freadseek(src.fp(), 1), 0);
  EXPECT_FALSE(feof(src.fp()));
  EXPECT_EQ(ftello(src.fp()), 7);
  EXPECT_EQ(fgetc(src.fp()), EOF);
}

// A seekable skip beyond the end leaves the file positioned there.
TEST(Freadseek, SeekableSkipBeyondTheEndPositionsThere) {
  Source src(Kind::kFile, "abcdef");
  ASSERT_EQ(fgetc(src.fp()), 'a');
  ASSERT_EQ(freadseek(src.fp(), 100), 0);
  EXPECT_EQ(ftello(src.fp()), 101);
  EXPECT_EQ(fgetc(src.fp()), EOF);
  EXPECT_TRUE(feof(src.fp()));
}

// Pending output on an update stream: nothing is buffered for reading, so
// the skip goes through the seek, which writes the output out first.
TEST(Freadseek, PendingOutputIsWrittenNotLost) {
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_NE(fputs("0123456789", fp), EOF);
  ASSERT_EQ(fflush(fp), 0);
  rewind(fp);
  ASSERT_NE(fputs("ab", fp), EOF); // unwritten, at offset 0
  EXPECT_EQ(freadseek(fp, 3), 0);
  EXPECT_EQ(ftello(fp), 5);
  EXPECT_EQ(fgetc(fp), '5');
  rewind(fp);
  char back[11] = {};
  ASSERT_EQ(fread(back, 1, 10, fp), 10u);
  EXPECT_STREQ(back, "ab23456789");
  fclose(fp);
}

// After the buffered bytes, the read fails: EOF and the error indicator.
TEST(Freadseek, ReadErrorIsReportedAsEof) {
  for (size_t skip : {1, 10, 10000}) {
    SCOPED_TRACE(skip);
    FILE *fp = fread_sources::failing_after("");
    ASSERT_NE(fp, nullptr);
    errno = 0;
    EXPECT_EQ(freadseek(fp, skip), EOF);
    EXPECT_TRUE(ferror(fp));
    EXPECT_EQ(errno, EIO);
    fclose(fp);
  }
}

// A pipe whose buffered part runs out, then fails: the discarding read
// reports it.
TEST(Freadseek, ReadErrorAfterBufferedBytesOfAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abcdef", 6), 6);
  close(fds[1]);
  FILE *fp = fdopen(fds[0], "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(fgetc(fp), 'a');
  ASSERT_EQ(close(fds[0]), 0); // the descriptor goes away under the stream
  errno = 0;
  EXPECT_EQ(freadseek(fp, 3), 0); // still in the buffer
  EXPECT_EQ(freadseek(fp, 10), EOF);
  EXPECT_TRUE(ferror(fp));
  EXPECT_EQ(errno, EBADF);
  fclose(fp);
}

} // namespace
