/*
 * Checks the library's ISAAC generator against a known first word and against a plain model that
 * must produce the same blocks and the same final state. Each test seeds a state once with
 * isaac_seed and then draws blocks of ISAAC_WORDS words; the state carries everything from one
 * block to the next.
 */
#include <portkit/rand-isaac.h>

#include <gtest/gtest.h>
#include <string.h>

#include <random>

namespace {

// The generator written out plainly, one statement per step of the
// algorithm, to hold the unrolled library version to.
void plain_refill(isaac_state *s, uint64_t *r) {
  // The counter is raised before it is added, so the first block after seeding already uses 1 if c
  // was 0.
  uint64_t a = s->a, b = s->b + ++s->c;
  for (int i = 0; i < 256; ++i) {
    switch (i % 4) {
    case 0: a = ~(a ^ (a << 21)); break;
    case 1: a ^= a >> 5; break;
    case 2: a ^= a << 12; break;
    case 3: a ^= a >> 33; break;
    }
    // From i = 128 on, this index wraps to words already replaced in this pass.
    a += s->m[(i + 128) % 256];
    const uint64_t x = s->m[i];
    const uint64_t y = s->m[(x >> 3) % 256] + a + b;
    s->m[i] = y;
    // y must be stored first: (y >> 11) % 256 can be i itself.
    b = s->m[(y >> 11) % 256] + x;
    r[i] = b;
  }
  s->a = a;
  s->b = b;
}

TEST(Isaac, ZeroSeedFirstWord) {
  static isaac_state s;
  uint64_t r[ISAAC_WORDS];
  isaac_seed(&s);
  isaac_refill(&s, r);
  EXPECT_EQ(r[0], 0x48CBFF086DDF285AULL);
  EXPECT_EQ(s.c, 1u);
}

TEST(Isaac, MatchesPlainModelOnRandomSeeds) {
  std::mt19937_64 gen(20261224);
  for (int trial = 0; trial < 8; ++trial) {
    isaac_state fast, plain;
    for (auto &w : fast.m) w = gen();
    isaac_seed(&fast);
    // The copy is taken after seeding, so both generators start from the same mixed state.
    plain = fast;
    for (int block = 0; block < 5; ++block) {
      uint64_t rf[ISAAC_WORDS], rp[ISAAC_WORDS];
      isaac_refill(&fast, rf);
      plain_refill(&plain, rp);
      ASSERT_EQ(memcmp(rf, rp, sizeof rf), 0) << "trial " << trial << " block " << block;
    }
    EXPECT_EQ(memcmp(&fast, &plain, sizeof fast), 0);
  }
}

TEST(Isaac, CopiedStateGivesTheSameStream) {
  isaac_state s{};
  s.m[7] = 42;
  isaac_seed(&s);
  uint64_t r[ISAAC_WORDS];
  isaac_refill(&s, r);
  isaac_state copy;
  memcpy(&copy, &s, sizeof s);
  for (int block = 0; block < 3; ++block) {
    uint64_t r1[ISAAC_WORDS], r2[ISAAC_WORDS];
    isaac_refill(&s, r1);
    isaac_refill(&copy, r2);
    EXPECT_EQ(memcmp(r1, r2, sizeof r1), 0);
  }
}

// The two buffers start with different bytes, so output that depended on old contents would
// differ.
TEST(Isaac, RefillNeverReadsItsOutput) {
  isaac_state s1{}, s2{};
  isaac_seed(&s1);
  isaac_seed(&s2);
  uint64_t r1[ISAAC_WORDS], r2[ISAAC_WORDS];
  memset(r1, 0x00, sizeof r1);
  memset(r2, 0xA5, sizeof r2);
  isaac_refill(&s1, r1);
  isaac_refill(&s2, r2);
  EXPECT_EQ(memcmp(r1, r2, sizeof r1), 0);
  EXPECT_EQ(memcmp(&s1, &s2, sizeof s1), 0);
}

} // namespace
