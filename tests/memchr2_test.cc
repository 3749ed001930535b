// memchr2 against a plain loop, at every alignment and short length, with
// the block ending right before an inaccessible page so an over-read faults.
#include <portkit/internal/stream-reading/memchr2-seam.h>
#include <portkit/memchr2.h>

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "support/guard-page.h"

namespace {

namespace impl = portkit::memchr2_impl;

// Every implementation this processor can run, and the dispatcher.
struct Impl {
  const char *name;
  void *(*find)(const void *, int, int, size_t);
};
std::vector<Impl> implementations() {
  std::vector<Impl> v = {
      {"memchr2", memchr2},
      {"words",
       [](const void *b, int c1, int c2, size_t n) {
         return impl::words(b, static_cast<unsigned char>(c1), static_cast<unsigned char>(c2), n);
       }},
  };
#if PORTKIT_X86_VECTORS
  v.push_back({"sse2", [](const void *b, int c1, int c2, size_t n) {
                 return impl::sse2(b, static_cast<unsigned char>(c1),
                                   static_cast<unsigned char>(c2), n);
               }});
  if (portkit::have_avx2()) {
    v.push_back({"avx2", [](const void *b, int c1, int c2, size_t n) {
                   return impl::avx2(b, static_cast<unsigned char>(c1),
                                     static_cast<unsigned char>(c2), n);
                 }});
    // The table lookup where it applies, the comparisons elsewhere.
    v.push_back({"avx2-nibbles", [](const void *b, int c1, int c2, size_t n) {
                   const auto u1 = static_cast<unsigned char>(c1);
                   const auto u2 = static_cast<unsigned char>(c2);
                   return impl::nibbles_apply(u1, u2) ? impl::avx2_nibbles(b, u1, u2, n)
                                                      : impl::avx2(b, u1, u2, n);
                 }});
  }
#endif
  return v;
}

const void *naive(const unsigned char *p, int c1, int c2, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] == static_cast<unsigned char>(c1) || p[i] == static_cast<unsigned char>(c2))
      return p + i;
  return nullptr;
}

// Each block starts at the given alignment modulo 16 and lies as close to
// the guard page as that allows (for one alignment per length, flush with
// it). The bytes around it are matches, so a read outside the block gives a
// wrong answer where it does not fault.
TEST(Memchr2, EveryAlignmentLengthAndPosition) {
  const GuardedPages g;
  unsigned char *const end = g.end();
  for (const Impl &f : implementations()) {
    SCOPED_TRACE(f.name);
    auto *const memchr2 = f.find;
    // Up to 80 bytes covers every path's head, loop and tail; up to 300 the
    // wide loops too.
    for (size_t align = 0; align < 32; ++align) {
      for (size_t n = 0; n <= 300; n += n < 80 ? 1 : 7) {
        SCOPED_TRACE(testing::Message() << "align " << align << " n " << n);
        const size_t pad = (reinterpret_cast<uintptr_t>(end - n) - align) % 32;
        unsigned char *p = end - n - pad;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 32, align);
        memset(g.begin(), 'b', g.size());
        memset(p + n, 'a', pad);
        memset(p, 'x', n);
        EXPECT_EQ(memchr2(p, 'a', 'b', n), nullptr);
        for (size_t i = 0; i < n; ++i) {
          for (unsigned char c : {'a', 'b'}) {
            p[i] = c;
            EXPECT_EQ(memchr2(p, 'a', 'b', n), p + i) << "match at " << i;
            EXPECT_EQ(memchr2(p, 'b', 'a', n), p + i) << "match at " << i;
            // A later match of the other byte changes nothing.
            if (i + 1 < n) {
              p[n - 1] = c == 'a' ? 'b' : 'a';
              EXPECT_EQ(memchr2(p, 'a', 'b', n), p + i);
              p[n - 1] = 'x';
            }
            p[i] = 'x';
          }
        }
      }
    }
  }
}

TEST(Memchr2, HighBytesAndConversions) {
  const GuardedPages g;
  memset(g.begin(), 0x7f, g.size());
  for (size_t n : {1, 7, 8, 9, 63, 64, 65, 200}) {
    unsigned char *p = g.end() - n;
    for (size_t i = 0; i < n; i += 5) {
      p[i] = 0xe9;
      EXPECT_EQ(memchr2(p, 0xe9, 0x80, n), naive(p, 0xe9, 0x80, n));
      EXPECT_EQ(memchr2(p, static_cast<char>(0xe9), 0x80, n), p + i); // negative char
      EXPECT_EQ(memchr2(p, 0x1e9, 0x180, n), p + i);                  // taken modulo 256
      EXPECT_EQ(memchr2(p, 0x80, 0xff, n), nullptr);
      p[i] = 0x7f;
    }
    // 0x01 bytes next to a match must not fool the word test.
    memset(p, 0x01, n);
    p[n - 1] = 0;
    EXPECT_EQ(memchr2(p, 0, 0x02, n), p + n - 1);
    memset(p, 0x7f, n);
  }
}

// Within one aligned word, the match the word loop reports is the first in
// memory, whichever end of the word that is in the target's byte order:
// two matches in one word; and a match right after a byte one above it,
// whose borrow in the word test flags that earlier byte as well (on a
// big-endian machine the earlier byte is the more significant one).
TEST(Memchr2, FirstMatchInAWordInEitherByteOrder) {
  struct word_case {
    const char *bytes; // 8 bytes
    size_t first;
  };
  const word_case cases[] = {
      {"xxaxxbxx", 2}, {"axxxxxxb", 0}, {"xxxxxxba", 6}, {"xxxxx`ax", 6}, {"``````ab", 6},
  };
  for (const Impl &f : implementations()) {
    SCOPED_TRACE(f.name);
    alignas(16) unsigned char block[16];
    for (const word_case &c : cases) {
      memset(block, 'x', sizeof block);
      memcpy(block, c.bytes, 8);
      EXPECT_EQ(f.find(block, 'a', 'b', sizeof block), block + c.first) << c.bytes;
    }
  }
}

TEST(Memchr2, EqualBytesActAsMemchr) {
  const GuardedPages g;
  memset(g.begin(), 'x', g.size());
  for (size_t n : {0, 1, 8, 13, 100}) {
    unsigned char *p = g.end() - n;
    EXPECT_EQ(memchr2(p, 'q', 'q', n), nullptr);
    if (n > 0) {
      p[n - 1] = 'q';
      EXPECT_EQ(memchr2(p, 'q', 'q', n), memchr(p, 'q', n));
      EXPECT_EQ(memchr2(p, 'q', 'q' + 256, n), p + n - 1);
      p[n - 1] = 'x';
    }
  }
}

TEST(Memchr2, RandomBlocksAgainstTheLoop) {
  for (const Impl &f : implementations()) {
    SCOPED_TRACE(f.name);
    unsigned seed = 7;
    unsigned char buf[4096 + 16];
    for (int round = 0; round < 300; ++round) {
      for (auto &b : buf) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
      }
      const size_t off = seed % 16, n = (seed >> 4) % 4096;
      const int c1 = static_cast<int>((seed >> 8) % 256), c2 = static_cast<int>((seed >> 3) % 256);
      // Thin out the matches so long match-free runs occur.
      for (size_t i = 0; i < n; ++i)
        if ((buf[off + i] == c1 || buf[off + i] == c2) && (i * 31 + seed) % 97 != 0)
          buf[off + i] ^= 0x55;
      if (c1 == c2) continue; // the implementations take two different bytes
      EXPECT_EQ(f.find(buf + off, c1, c2, n), naive(buf + off, c1, c2, n)) << round;
    }
  }
}

#if PORTKIT_X86_VECTORS
// The table lookup against the two comparisons it stands in for, for every
// pair of bytes it takes, over blocks of every byte value with the matches
// thinned out.
TEST(Memchr2, NibbleTableAgreesWithTheComparisonsForEveryPair) {
  if (!portkit::have_avx2()) GTEST_SKIP() << "no AVX2";
  EXPECT_TRUE(impl::nibbles_apply('\n', '\r'));
  EXPECT_FALSE(impl::nibbles_apply(' ', '0'));   // one low nibble
  EXPECT_FALSE(impl::nibbles_apply('\n', 0x8d)); // a byte from 0x80 up
  unsigned seed = 27;
  unsigned char buf[300];
  int pairs = 0;
  for (int c1 = 0; c1 < 256; ++c1) {
    for (int c2 = 0; c2 < 256; ++c2) {
      const auto u1 = static_cast<unsigned char>(c1), u2 = static_cast<unsigned char>(c2);
      if (!impl::nibbles_apply(u1, u2)) continue;
      ++pairs;
      for (auto &b : buf) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
        if ((b == u1 || b == u2) && seed % 61 != 0) b ^= 0x10;
      }
      const size_t off = seed % 32, n = 32 + (seed >> 5) % (sizeof buf - 64);
      ASSERT_EQ(impl::avx2_nibbles(buf + off, u1, u2, n), impl::avx2(buf + off, u1, u2, n))
          << c1 << " " << c2;
    }
  }
  EXPECT_EQ(pairs, 128 * 120);
}
#endif

} // namespace
