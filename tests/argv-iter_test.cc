// argv_iter over arrays and over streams of NUL-terminated items.
#include <portkit/argv-iter.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "alloc-fail.h"
#include "fread-sources.h"

namespace {

using fread_sources::Kind;
using fread_sources::Source;

TEST(ArgvIter, ArrayItemsAreTheArraysOwnPointers) {
  char a[] = "1", b[] = "2", c[] = "3";
  char *three[] = {a, b, c, nullptr};
  char *none[] = {nullptr};
  // With the empty array the loop body never runs, so n stays 0 and the very first call has to
  // report the end.
  for (char **array : {none, three}) {
    argv_iter_record *ai = argv_iter_init_argv(array);
    ASSERT_NE(ai, nullptr);
    size_t n = 0;
    argv_iter_err err;
    for (char *s; (s = argv_iter(ai, &err)) != nullptr; ++n) {
      EXPECT_EQ(err, ARGV_ITER_OK);
      // Both sides are char pointers, so this compares addresses: a copy with equal text would
      // fail.
      EXPECT_EQ(s, array[n]);
      EXPECT_EQ(argv_iter_n_args(ai), n + 1);
    }
    EXPECT_EQ(err, ARGV_ITER_EOF);
    // The end stays the end.
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(argv_iter(ai, &err), nullptr);
      EXPECT_EQ(err, ARGV_ITER_EOF);
    }
    // Calls that return null must not advance the count: for the three-item array it is still 3
    // after four of them.
    EXPECT_EQ(argv_iter_n_args(ai), n);
    EXPECT_EQ(n, array == none ? 0u : 3u);
    argv_iter_free(ai);
  }
}

struct StreamCase {
  const char *what;
  std::string input;
  std::vector<std::string> items;
};

// Inputs with embedded NULs pass an explicit length, because std::string would otherwise stop at
// the first one. A NUL ends an item rather than separating two, so "\0\0x\0" holds three items,
// not four, while a last item without its NUL still counts.
const StreamCase kStreams[] = {
    {"two items",
     std::string("1\0"
                 "2\0",
                 4),
     {"1", "2"}},
    {"empty stream", "", {}},
    {"last item without NUL", std::string("ab\0cd", 5), {"ab", "cd"}},
    {"empty items", std::string("\0\0x\0", 4), {"", "", "x"}},
    {"a very long item", std::string(100000, 'v') + '\0' + "w", {std::string(100000, 'v'), "w"}},
};

TEST(ArgvIter, StreamItems) {
  for (const StreamCase &c : kStreams) {
    for (Kind kind : {Kind::kFile, Kind::kPipe}) {
      SCOPED_TRACE(std::string(c.what) + " / " + fread_sources::name(kind));
      Source src(kind, c.input);
      argv_iter_record *ai = argv_iter_init_stream(src.fp());
      ASSERT_NE(ai, nullptr);
      argv_iter_err err;
      for (size_t j = 0; j < c.items.size(); ++j) {
        const char *s = argv_iter(ai, &err);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(err, ARGV_ITER_OK);
        // Compares text, not addresses, since the expected items are separate strings.
        EXPECT_EQ(std::string(s), c.items[j]);
        EXPECT_EQ(argv_iter_n_args(ai), j + 1);
      }
      for (int again = 0; again < 3; ++again) {
        EXPECT_EQ(argv_iter(ai, &err), nullptr);
        EXPECT_EQ(err, ARGV_ITER_EOF);
      }
      EXPECT_EQ(argv_iter_n_args(ai), c.items.size());
      argv_iter_free(ai);
      // The stream is still the caller's, and open.
      EXPECT_EQ(fgetc(src.fp()), EOF);
    }
  }
}

// The complete item ahead of the failure is still delivered; only the next call reports the error,
// and the count stays at 1.
TEST(ArgvIter, ReadErrorIsStatus4) {
  // Length 3 keeps the NUL after "ok", so the item is already terminated when the read fails.
  FILE *fp = fread_sources::failing_after(std::string("ok\0", 3));
  ASSERT_NE(fp, nullptr);
  argv_iter_record *ai = argv_iter_init_stream(fp);
  ASSERT_NE(ai, nullptr);
  argv_iter_err err;
  EXPECT_STREQ(argv_iter(ai, &err), "ok");
  EXPECT_EQ(err, ARGV_ITER_OK);
  // Cleared so that the EIO checked below can only come from the second call.
  errno = 0;
  EXPECT_EQ(argv_iter(ai, &err), nullptr);
  EXPECT_EQ(err, ARGV_ITER_READ_ERROR);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(argv_iter_n_args(ai), 1u);
  argv_iter_free(ai);
  fclose(fp);
}

// Each block confines its failure scope to one constructor, whose first allocation is the one that
// fails.
TEST(ArgvIter, ConstructorsFailCleanly) {
  char *none[] = {nullptr};
  {
    alloc_fail::scope fail(1);
    EXPECT_EQ(argv_iter_init_argv(none), nullptr);
  }
  {
    alloc_fail::scope fail(1);
    EXPECT_EQ(argv_iter_init_stream(stdin), nullptr);
  }
  argv_iter_free(nullptr); // harmless
}

} // namespace
