#include <portkit/hash.h>
#include <portkit/ino-map.h>

#include <errno.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "support/alloc-fail.h"

namespace {

struct map_deleter {
  void operator()(ino_map *m) const { ino_map_free(m); }
};
using map_ptr = std::unique_ptr<ino_map, map_deleter>;

TEST(InoMap, NumbersFromTheStartValue) {
  map_ptr map(ino_map_alloc(123));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(hash_get_n_buckets(map->table), 163u); // a small start
  const std::pair<ino_t, size_t> steps[] = {
      {42, 123}, {42, 123}, {398, 124}, {398, 124}, {0, 125}, {0, 125},
  };
  for (const auto &[ino, number] : steps) EXPECT_EQ(ino_map_insert(map.get(), ino), number) << ino;
  for (ino_t i = 10000; i < 10100; ++i) ASSERT_EQ(ino_map_insert(map.get(), i), i - 9874);
  // Known numbers stay, also when they come from the table and not the probe.
  EXPECT_EQ(ino_map_insert(map.get(), 42), 123u);
  EXPECT_EQ(ino_map_insert(map.get(), 10050), 10050u - 9874);
  EXPECT_EQ(ino_map_insert(map.get(), static_cast<ino_t>(-1)), 226u);
  EXPECT_EQ(map->next_number, 227u);
  EXPECT_EQ(hash_get_n_entries(map->table), 104u);
}

int hasher_calls;
size_t counting_hasher(const void *entry, size_t n_buckets) {
  ++hasher_calls;
  return static_cast<const ino_map_ent *>(entry)->ino % n_buckets;
}

TEST(InoMap, RepeatedQuestionIsAnsweredFromTheProbe) {
  map_ptr map(ino_map_alloc(1));
  ASSERT_EQ(ino_map_insert(map.get(), 7), 1u);
  EXPECT_EQ(map->probe, nullptr); // the new entry went to the table
  ASSERT_EQ(ino_map_insert(map.get(), 8), 2u);

  map->table->hasher = counting_hasher;
  hasher_calls = 0;
  EXPECT_EQ(ino_map_insert(map.get(), 7), 1u);
  EXPECT_EQ(hasher_calls, 1);
  ASSERT_NE(map->probe, nullptr);
  EXPECT_EQ(map->probe->ino, 7u);
  EXPECT_EQ(ino_map_insert(map.get(), 7), 1u);
  EXPECT_EQ(hasher_calls, 1);
  EXPECT_EQ(ino_map_insert(map.get(), 8), 2u);
  EXPECT_EQ(hasher_calls, 2);
}

TEST(InoMapAllocFail, Alloc) {
  const long points = alloc_fail::sweep([] {
    errno = 0;
    ino_map *map = ino_map_alloc(5);
    if (alloc_fail::injected()) {
      EXPECT_EQ(map, nullptr);
      EXPECT_EQ(errno, ENOMEM);
    } else {
      ASSERT_NE(map, nullptr);
      EXPECT_EQ(map->next_number, 5u);
      EXPECT_EQ(map->probe, nullptr);
    }
    if (map != nullptr) ino_map_free(map);
  });
  EXPECT_EQ(points, 3); // the map, the table, its buckets
}

// Every allocation of an insertion that also grows the table fails in turn:
// no number is handed out, every known inode number keeps its number, and
// a retry gets the number the failed call would have given.
TEST(InoMapAllocFail, Insert) {
  // 131 inode numbers fill 131 of 163 buckets, above 0.8 of them: the next
  // new one grows.
  constexpr ino_t known = 131;
  constexpr ino_t fresh = 5000;
  struct Case {
    const char *what;
    ino_t last_asked; // 0: none, so there is no probe
  } cases[] = {{"without a probe", 0}, {"with a probe caching 17", 17}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const long points = alloc_fail::sweep(
        [&] {
          map_ptr map(ino_map_alloc(100));
          for (ino_t i = 1; i <= known; ++i) EXPECT_EQ(ino_map_insert(map.get(), i), 99 + i);
          if (c.last_asked != 0) {
            EXPECT_EQ(ino_map_insert(map.get(), c.last_asked), 99 + c.last_asked);
          }
          EXPECT_EQ(map->probe != nullptr, c.last_asked != 0);
          return map;
        },
        [&](map_ptr &map) {
          errno = 0;
          const size_t number = ino_map_insert(map.get(), fresh);
          return std::make_pair(number, errno);
        },
        [&](map_ptr &map, std::pair<size_t, int> got, bool hit) {
          if (!hit) {
            EXPECT_EQ(got.first, 100 + known);
            EXPECT_EQ(hash_get_n_buckets(map->table), 233u); // by 1.414, to a prime
            return;
          }
          EXPECT_EQ(got.first, INO_MAP_INSERT_FAILURE);
          EXPECT_EQ(got.second, ENOMEM);
          EXPECT_EQ(map->next_number, 100 + known);
          ASSERT_TRUE(hash_table_ok(map->table));
          EXPECT_EQ(hash_get_n_entries(map->table), known);
          EXPECT_EQ(ino_map_insert(map.get(), fresh), 100 + known) << "retry";
          for (ino_t i = 1; i <= known; ++i) ASSERT_EQ(ino_map_insert(map.get(), i), 99 + i);
          EXPECT_EQ(hash_get_n_entries(map->table), known + 1);
        });
    // The bucket array, the cells of the move and of the new entry.
    EXPECT_GE(points, 1) << c.what;
  }
}

// Entries come from blocks the map takes as it fills; each map size up to
// a few blocks' worth, then one more new inode number, with every
// allocation failing in turn: no number is handed out and a retry gets the
// number the failed call would have given.
TEST(InoMapAllocFail, InsertTakingEntryMemory) {
  long points = 0;
  for (ino_t known = 0; known < 200; ++known) {
    SCOPED_TRACE(known);
    points += alloc_fail::sweep(
        [&] {
          map_ptr map(ino_map_alloc(1));
          for (ino_t i = 1; i <= known; ++i) EXPECT_EQ(ino_map_insert(map.get(), i * 7), i);
          return map;
        },
        [&](map_ptr &map) { return ino_map_insert(map.get(), 5); },
        [&](map_ptr &map, size_t got, bool hit) {
          if (hit) {
            EXPECT_EQ(got, INO_MAP_INSERT_FAILURE);
            EXPECT_EQ(map->next_number, known + 1);
            EXPECT_EQ(ino_map_insert(map.get(), 5), known + 1) << "retry";
          } else {
            EXPECT_EQ(got, known + 1);
          }
          for (ino_t i = 1; i <= known; ++i) ASSERT_EQ(ino_map_insert(map.get(), i * 7), i);
          EXPECT_EQ(hash_get_n_entries(map->table), known + 1);
        });
  }
  EXPECT_GE(points, 2); // at least the first two blocks
}

} // namespace
