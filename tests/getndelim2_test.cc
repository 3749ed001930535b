// getndelim2: growth and limits, delimiters, failure results, and equality
// with glibc's getdelim for single-delimiter reads.
#include <portkit/getndelim2.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "alloc-fail.h"
#include "fread-sources.h"

namespace {

using fread_sources::Kind;
using fread_sources::Source;

// A malloc'd buffer of SIZE bytes filled with FILL, or null for size ~0.
char *filled(size_t size, char fill = 'e') {
  char *p = static_cast<char *>(malloc(size));
  memset(p, fill, size);
  return p;
}

// The rest of the stream, to see what a call consumed.
std::string rest(FILE *fp) {
  std::string s;
  for (int c; (c = fgetc(fp)) != EOF;) s += static_cast<char>(c);
  return s;
}

struct Case {
  const char *what;
  std::string input;
  size_t buffer_size; // 0: a null buffer (with a bogus size)
  size_t offset;
  size_t nmax;
  int delim1, delim2;
  size_t stdio_buffer; // 0: the C library's choice
  ssize_t result;
  std::string stored; // at OFFSET, NUL excluded
  size_t size;        // the buffer's size afterwards
  std::string left;   // what the stream still holds
};

const std::string kLong(300, 'x');

const Case kCases[] = {
    {"null buffer starts at 64", "abc\ndef", 0, 0, SIZE_MAX, '\n', EOF, 0, 4, "abc\n", 64, "def"},
    {"null buffer starts at nmax below 64; the rest is dropped", "abcdefgh\nz", 0, 0, 5, '\n', '\n',
     0, 4, "abcd", 5, "z"},
    {"second delimiter comes first", "a\rb\nc", 0, 0, SIZE_MAX, '\n', '\r', 0, 2, "a\r", 64,
     "b\nc"},
    {"delimiter only in the second place", "ab:cd", 0, 0, SIZE_MAX, EOF, ':', 0, 3, "ab:", 64,
     "cd"},
    {"no delimiter reads to end of file", "a\nb\rc", 0, 0, SIZE_MAX, EOF, EOF, 0, 5, "a\nb\rc", 64,
     ""},
    {"byte above 0x7f as int and as negative char",
     "ab\xe9"
     "cd",
     0, 0, SIZE_MAX, static_cast<char>(0xe9), 0xe9, 0, 3, "ab\xe9", 64, "cd"},
    {"NUL as delimiter", std::string("ab\0cd", 5), 0, 0, SIZE_MAX, '\0', EOF, 0, 3,
     std::string("ab\0", 3), 64, "cd"},
    {"end of file at once", "", 0, 0, SIZE_MAX, '\n', '\n', 0, -1, "", 64, ""},
    {"one buffered run grows to in-use + need", kLong + "\nq", 10, 0, SIZE_MAX, '\n', '\n', 0, 301,
     kLong + "\n", 302, "q"},
    {"same with an offset", kLong + "\nq", 10, 5, SIZE_MAX, '\n', '\n', 0, 301, kLong + "\n", 307,
     "q"},
    {"small runs: +64 below 64, then doubling", kLong + "\n", 10, 0, SIZE_MAX, '\n', '\n', 16, 301,
     kLong + "\n", 592, ""},
    {"growth stops at nmax", kLong + "\nq", 64, 0, 100, '\n', '\n', 16, 99, std::string(99, 'x'),
     100, "q"},
    {"a buffer above nmax is used as it is", kLong + "\nq", 200, 0, 10, '\n', '\n', 0, 199,
     std::string(199, 'x'), 200, "q"},
    {"a full buffer that may not grow drops the whole record", "abc\nd", 8, 7, 8, '\n', '\n', 0, -1,
     "", 8, "d"},
    {"offset at the end of a buffer that may grow", "abc\nd", 8, 8, 100, '\n', '\n', 0, 4, "abc\n",
     72, "d"},
};

TEST(Getndelim2, Cases) {
  for (const Case &c : kCases) {
    for (Kind kind : {Kind::kFile, Kind::kPipe}) {
      SCOPED_TRACE(std::string(c.what) + " / " + fread_sources::name(kind));
      Source src(kind, c.input, c.stdio_buffer);
      char *line = c.buffer_size == 0 ? nullptr : filled(c.buffer_size);
      size_t size = c.buffer_size == 0 ? SIZE_MAX / 3 : c.buffer_size;
      const ssize_t r = getndelim2(&line, &size, c.offset, c.nmax, c.delim1, c.delim2, src.fp());
      EXPECT_EQ(r, c.result);
      EXPECT_EQ(size, c.size);
      ASSERT_NE(line, nullptr);
      if (c.result > 0 || c.offset > 0) {
        EXPECT_EQ(std::string(line + c.offset, c.stored.size()), c.stored);
        if (c.offset + c.stored.size() < size) {
          EXPECT_EQ(line[c.offset + c.stored.size()], '\0');
        }
      }
      if (c.offset > 0 && c.buffer_size != 0) {
        EXPECT_EQ(std::string(line, c.offset), std::string(c.offset, 'e'));
      }
      EXPECT_EQ(rest(src.fp()), c.left);
      EXPECT_FALSE(ferror(src.fp()));
      free(line);
    }
  }
}

// No room and no input: nothing is written, not even the NUL (the buffer
// has no byte for it); the call fails and the buffer is as it was.
TEST(Getndelim2, NoRoomAndNoInputWritesNothing) {
  Source src(Kind::kFile, "");
  char *line = filled(8);
  char *const original = line;
  size_t size = 8;
  EXPECT_EQ(getndelim2(&line, &size, 8, 100, '\n', '\n', src.fp()), -1);
  EXPECT_EQ(line, original);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::string(line, 8), "eeeeeeee");
  free(line);
}

TEST(Getndelim2, OffsetBeyondTheBufferChangesNothing) {
  Source src(Kind::kFile, "abc\n");
  char *line = filled(10);
  char *const original = line;
  size_t size = 10;
  EXPECT_EQ(getndelim2(&line, &size, 11, SIZE_MAX, '\n', '\n', src.fp()), -1);
  EXPECT_EQ(line, original);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(rest(src.fp()), "abc\n");
  free(line);
}

TEST(Getndelim2, EndOfFileAtAnOffsetWritesTheNul) {
  Source src(Kind::kFile, "");
  char *line = filled(10);
  size_t size = 10;
  EXPECT_EQ(getndelim2(&line, &size, 4, SIZE_MAX, '\n', '\n', src.fp()), -1);
  EXPECT_EQ(std::string(line, 6), std::string("eeee\0e", 6));
  free(line);
}

// A read error after some bytes: those are returned, and ferror says so;
// the next call fails.
TEST(Getndelim2, ReadErrorMidRecord) {
  FILE *fp = fread_sources::failing_after("abc");
  ASSERT_NE(fp, nullptr);
  char *line = nullptr;
  size_t size = 0;
  EXPECT_EQ(getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\n', fp), 3);
  EXPECT_STREQ(line, "abc");
  EXPECT_TRUE(ferror(fp));
  EXPECT_EQ(getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\n', fp), -1);
  free(line);
  fclose(fp);
}

// Random records: empty ones, short ones, some longer than the C library's
// buffer, a last one with or without its delimiter.
std::string random_records(unsigned seed, int delim) {
  std::string s;
  const int records = 1 + static_cast<int>(seed % 40);
  for (int i = 0; i < records; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned kind = (seed >> 16) % 10;
    const size_t len = kind == 0 ? 0 : kind < 7 ? (seed >> 8) % 80 : (seed >> 4) % 9000;
    std::string body = fread_sources::sample_text(len, seed);
    for (char &c : body)
      if (c == static_cast<char>(delim)) c = 'x';
    s += body;
    if (i + 1 < records || seed % 2 == 0) s += static_cast<char>(delim);
  }
  return s;
}

TEST(Getndelim2, SingleDelimiterMatchesGetdelim) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const int delim = seed % 3 == 0 ? '\0' : '\n';
    const std::string input = random_records(seed, delim);
    for (Kind kind : {Kind::kFile, Kind::kPipe}) {
      SCOPED_TRACE(std::to_string(seed) + " / " + fread_sources::name(kind));
      Source ours(kind, input, seed % 2 == 0 ? 0 : 100);
      Source theirs(Kind::kFile, input);
      char *a = nullptr, *b = nullptr;
      size_t asize = 0, bsize = 0;
      for (int record = 0;; ++record) {
        // Either position holds the one delimiter.
        const ssize_t ra = record % 2 == 0
                               ? getndelim2(&a, &asize, 0, SIZE_MAX, delim, EOF, ours.fp())
                               : getndelim2(&a, &asize, 0, SIZE_MAX, EOF, delim, ours.fp());
        const ssize_t rb = getdelim(&b, &bsize, delim, theirs.fp());
        ASSERT_EQ(ra, rb) << "record " << record;
        if (rb < 0) break;
        ASSERT_EQ(std::string(a, ra + 1), std::string(b, rb + 1)) << "record " << record;
      }
      free(a);
      free(b);
    }
  }
}

// Every allocation failing in turn: the call fails, and the buffer it
// reports back (null only when the first allocation failed) is intact.
TEST(Getndelim2, AllocationFailureSweep) {
  const std::string input =
      std::string(10, 'a') + "\n" + std::string(500, 'b') + "\n" + std::string(5000, 'c') + "\n";
  const long runs = alloc_fail::sweep([&] {
    Source src(Kind::kFile, input);
    char *line = nullptr;
    size_t size = 0;
    for (size_t len : {10, 500, 5000}) {
      const char *before = line;
      const size_t before_size = size;
      errno = 0;
      const ssize_t r = getndelim2(&line, &size, 0, SIZE_MAX, '\n', '\n', src.fp());
      if (r < 0) {
        EXPECT_TRUE(alloc_fail::injected());
        EXPECT_EQ(errno, ENOMEM);
        // Possibly grown once before the failure, but valid in every byte.
        if (before != nullptr) {
          EXPECT_NE(line, nullptr);
          EXPECT_GE(size, before_size);
        }
        if (line != nullptr) memset(line, 0, size);
        break;
      }
      EXPECT_EQ(static_cast<size_t>(r), len + 1);
    }
    free(line);
  });
  EXPECT_GE(runs, 3);
}

} // namespace
