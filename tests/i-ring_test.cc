/*
 * Exercises the ring as a bounded stack: a push returns the value it overwrites, or the init
 * default while a slot is free, and a pop returns the newest value. Fixed steps come first, then
 * slot positions, a random run against a deque, and finally pops of an empty ring, which must
 * abort.
 */
#include <portkit/i-ring.h>

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "support/emulator.h"

namespace {

TEST(IRing, PushPopSequence) {
  i_ring ring;
  i_ring_init(&ring, -1);
  EXPECT_TRUE(i_ring_empty(&ring));
  struct Step {
    bool push;
    int value;  // pushed
    // For a push, the evicted value or the default: the fifth push evicts 1, so it returns 1.
    int result; // returned
  } steps[] = {
      {true, 1, -1}, {true, 2, -1}, {true, 3, -1}, {true, 4, -1}, {true, 5, 1},
      {true, 6, 2},  {true, 7, 3},  {false, 0, 7}, {false, 0, 6}, {false, 0, 5},
      {false, 0, 4}, {true, 8, -1}, {false, 0, 8},
  };
  for (const Step &s : steps) {
    const int got = s.push ? i_ring_push(&ring, s.value) : i_ring_pop(&ring);
    EXPECT_EQ(got, s.result) << (s.push ? "push " : "pop ") << s.value;
  }
  EXPECT_TRUE(i_ring_empty(&ring));
  // Earlier pushes filled all four slots, so this holds only if pops write the default back.
  for (int slot : ring.slots) EXPECT_EQ(slot, -1);
}

TEST(IRing, FirstPushFillsSlotAtFront) {
  i_ring ring;
  i_ring_init(&ring, 0);
  i_ring_push(&ring, 9);
  EXPECT_EQ(ring.slots[0], 9);
  EXPECT_EQ(ring.front, 0u);
  EXPECT_EQ(ring.back, 0u);
  i_ring_push(&ring, 10);
  i_ring_pop(&ring);
  i_ring_pop(&ring);
  // Emptied at slot 0: the next push reuses it.
  i_ring_push(&ring, 11);
  EXPECT_EQ(ring.front, 0u);
  EXPECT_EQ(ring.slots[0], 11);
}

// Against a model: the ring is the last four values pushed, newest on top.
TEST(IRing, MatchesBoundedStackModel) {
  std::mt19937 gen(3);
  i_ring ring;
  i_ring_init(&ring, 42);
  std::deque<int> model;
  for (int i = 0; i < 20000; ++i) {
    // Popping an empty ring aborts, so an empty model forces a push; otherwise about two in three
    // steps push, which keeps eviction frequent.
    if (model.empty() || gen() % 3 != 0) {
      const int v = static_cast<int>(gen());
      int dropped = 42;
      if (model.size() == I_RING_SIZE) {
        dropped = model.front();
        model.pop_front();
      }
      model.push_back(v);
      ASSERT_EQ(i_ring_push(&ring, v), dropped) << i;
    } else {
      ASSERT_EQ(i_ring_pop(&ring), model.back()) << i;
      model.pop_back();
    }
    ASSERT_EQ(i_ring_empty(&ring), model.empty());
  }
}

TEST(IRingDeathTest, PopOfEmptyRingAborts) {
  GTEST_FLAG_SET(death_test_style, portkit_test::threadsafe_death_test_style());
  i_ring ring;
  i_ring_init(&ring, 0);
  EXPECT_DEATH(i_ring_pop(&ring), "");
  // Emptiness reached by popping must abort too, not just the freshly initialised state.
  i_ring_push(&ring, 1);
  i_ring_pop(&ring);
  EXPECT_DEATH(i_ring_pop(&ring), "");
}

} // namespace
