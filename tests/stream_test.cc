// rpl_fflush, rpl_fseeko, rpl_fclose against real streams.
#include <portkit/fclose.h>
#include <portkit/fflush.h>
#include <portkit/fseeko.h>

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

// A scratch file holding TEXT, removed at the end of the test.
class TempFile {
public:
  // mkstemp replaces the X's in place, so the name needs a writable array. The descriptor is
  // closed at once, and each test opens the path in the mode it needs.
  explicit TempFile(const char *text) {
    char tmpl[] = "/tmp/portkit-stream-XXXXXX";
    const int fd = mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    path_ = tmpl;
    EXPECT_EQ(write(fd, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  const char *path() const { return path_.c_str(); }

private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string.
std::string contents(const char *path) {
  std::string s;
  FILE *fp = fopen(path, "r");
  for (int c; fp != nullptr && (c = getc(fp)) != EOF;) s += static_cast<char>(c);
  if (fp != nullptr) fclose(fp);
  return s;
}

// Three bytes are read and one is pushed back, so the position is 3 - 1 = 2, and the next read
// must give the file's own third byte.
TEST(RplFflush, DropsPushBackKeepingPosition) {
  TempFile f("hello world");
  FILE *fp = fopen(f.path(), "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(getc(fp), 'h');
  ASSERT_EQ(getc(fp), 'e');
  ASSERT_EQ(getc(fp), 'l');
  ASSERT_EQ(ungetc('X', fp), 'X'); // a different byte: the push-back area
  const off_t before = ftello(fp);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(rpl_fflush(fp), 0);
  EXPECT_EQ(ftello(fp), before);
  EXPECT_EQ(getc(fp), 'l'); // the pushed-back 'X' is gone
  fclose(fp);
}

// The file is read while fp is still open, so the text can only have got there through the flush,
// not through fclose.
TEST(RplFflush, NullFlushesAllOutput) {
  TempFile f("");
  FILE *fp = fopen(f.path(), "w");
  ASSERT_NE(fp, nullptr);
  fputs("pending", fp);
  EXPECT_EQ(rpl_fflush(nullptr), 0);
  EXPECT_EQ(contents(f.path()), "pending");
  fclose(fp);
}

// The data is appended through a second descriptor once the stream has hit its end. Seeking by 0
// keeps position 2 but must clear the end-of-file mark so that getc reads again.
TEST(RplFseeko, DrainedStreamClearsEofAndSeesAppendedData) {
  TempFile f("ab");
  FILE *fp = fopen(f.path(), "r");
  ASSERT_NE(fp, nullptr);
  while (getc(fp) != EOF) {
  }
  ASSERT_TRUE(feof(fp));
  const int fd = open(f.path(), O_WRONLY | O_APPEND);
  ASSERT_EQ(write(fd, "cd", 2), 2);
  close(fd);
  EXPECT_EQ(rpl_fseeko(fp, 0, SEEK_CUR), 0);
  EXPECT_FALSE(feof(fp));
  EXPECT_EQ(ftello(fp), 2);
  EXPECT_EQ(getc(fp), 'c');
  fclose(fp);
}

TEST(RplFseeko, BufferedInputGoesThroughFseeko) {
  TempFile f("abcdef");
  FILE *fp = fopen(f.path(), "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(getc(fp), 'a'); // the rest is now buffered
  EXPECT_EQ(rpl_fseeko(fp, 4, SEEK_SET), 0);
  EXPECT_EQ(getc(fp), 'e');
  EXPECT_EQ(rpl_fseeko(fp, -3, SEEK_END), 0);
  EXPECT_EQ(getc(fp), 'd');
  fclose(fp);
}

// The three bytes go to offsets 0 to 2 first, and A then replaces the one at offset 0, which gives
// Ayz.
TEST(RplFseeko, BufferedOutputIsWrittenBeforeTheSeek) {
  TempFile f("");
  FILE *fp = fopen(f.path(), "w");
  ASSERT_NE(fp, nullptr);
  fputs("xyz", fp); // unflushed: a bare lseek would lose or misplace it
  EXPECT_EQ(rpl_fseeko(fp, 0, SEEK_SET), 0);
  fputs("A", fp);
  fclose(fp);
  EXPECT_EQ(contents(f.path()), "Ayz");
}

// A pipe cannot seek. The failure must not set the error mark, and a byte written afterwards must
// still be readable.
TEST(RplFseeko, FailedLseekLeavesStreamAlone) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  FILE *fp = fdopen(p[0], "r");
  ASSERT_NE(fp, nullptr);
  errno = 0;
  EXPECT_EQ(rpl_fseeko(fp, 0, SEEK_SET), -1);
  EXPECT_EQ(errno, ESPIPE);
  EXPECT_FALSE(ferror(fp));
  ASSERT_EQ(write(p[1], "q", 1), 1);
  close(p[1]);
  EXPECT_EQ(getc(fp), 'q');
  fclose(fp);
}

// A memory stream has no descriptor to seek: fresh or drained, it is
// positioned as fseeko positions it, not refused with EBADF.
TEST(RplFseeko, MemoryStreamWithEmptyBuffers) {
  // The size 10 leaves out the terminating null, so SEEK_END counts from after '9' and -2 lands on
  // '8'. After '3' is read six bytes remain, and asking for 16 drains the stream.
  char buf[] = "0123456789";
  FILE *fp = fmemopen(buf, 10, "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(rpl_fseeko(fp, 3, SEEK_SET), 0);
  EXPECT_EQ(getc(fp), '3');
  char rest[16];
  EXPECT_EQ(fread(rest, 1, sizeof rest, fp), 6u);
  EXPECT_EQ(rpl_fseeko(fp, -2, SEEK_END), 0);
  EXPECT_FALSE(feof(fp));
  EXPECT_EQ(getc(fp), '8');
  fclose(fp);
}

// dup shares the file offset, so shared still shows where the descriptor stood after fp is closed.
// Buffering moved it to 10, and the close must bring it back to the 2 bytes really read.
TEST(RplFclose, SeekableInputLeavesDescriptorAfterWhatWasRead) {
  TempFile f("0123456789");
  const int fd = open(f.path(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const int shared = dup(fd);
  FILE *fp = fdopen(fd, "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(getc(fp), '0');
  ASSERT_EQ(getc(fp), '1'); // the whole file is buffered by now
  EXPECT_EQ(rpl_fclose(fp), 0);
  EXPECT_EQ(lseek(shared, 0, SEEK_CUR), 2);
  close(shared);
}

// The unread bytes cannot be given back to a pipe, yet the close must succeed and release the
// descriptor.
TEST(RplFclose, PipeReadStreamIsClosedWithoutFlush) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], "abc", 3), 3);
  FILE *fp = fdopen(p[0], "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(getc(fp), 'a');
  EXPECT_EQ(rpl_fclose(fp), 0);
  EXPECT_EQ(fcntl(p[0], F_GETFD), -1);
  close(p[1]);
}

// Writes to /dev/full fail with ENOSPC. The short text stays buffered, so the error appears only
// at the close. The descriptor number is taken beforehand because fp is invalid afterwards.
TEST(RplFclose, FailedFinalFlushWinsButClosesAnyway) {
  FILE *fp = fopen("/dev/full", "w");
  ASSERT_NE(fp, nullptr);
  const int fd = fileno(fp);
  fputs("cannot be written", fp);
  errno = 0;
  EXPECT_EQ(rpl_fclose(fp), EOF);
  EXPECT_EQ(errno, ENOSPC);
  errno = 0;
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

// The negative fileno is the precondition here: the close has to work without any descriptor to
// seek or flush.
TEST(RplFclose, MemoryStreamHasNoDescriptor) {
  char buf[16] = "memory";
  FILE *fp = fmemopen(buf, sizeof buf, "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_LT(fileno(fp), 0);
  EXPECT_EQ(rpl_fclose(fp), 0);
}

} // namespace
