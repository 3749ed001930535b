#include <portkit/di-set.h>
#include <portkit/hash.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "support/alloc-fail.h"

namespace {

// Lets unique_ptr release a set through di_set_free, also when an assertion leaves a test early.
struct set_deleter {
  void operator()(di_set *s) const { di_set_free(s); }
};
using set_ptr = std::unique_ptr<di_set, set_deleter>;

constexpr ino_t kAllBits = static_cast<ino_t>(-1);
// Inode numbers are stored as pointer values up to just below this one
// (2^63 - 1, or 2^31 - 1 with 32-bit pointers).
constexpr ino_t kFirstFolded = UINTPTR_MAX / 2;

TEST(DiSet, MembershipSequence) {
  set_ptr set(di_set_alloc());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(hash_get_n_buckets(set->device_table), 13u);
  // The steps share one set, so their order matters. A result of 1 means newly inserted or found,
  // and 0 means already there or absent.
  struct Step {
    bool insert;
    dev_t dev;
    ino_t ino;
    int result;
  } steps[] = {
      {false, 2, 5, 0},       {true, 2, 5, 1},        {true, 2, 5, 0},         {true, 3, 5, 1},
      {true, 2, 8, 1},        {false, 2, 5, 1},       {false, 3, 8, 0},        {false, 3, 5, 1},
      {true, 5, kAllBits, 1}, {true, 5, kAllBits, 0}, {false, 5, kAllBits, 1},
  };
  for (const Step &s : steps) {
    const int got =
        s.insert ? di_set_insert(set.get(), s.dev, s.ino) : di_set_lookup(set.get(), s.dev, s.ino);
    EXPECT_EQ(got, s.result) << (s.insert ? "insert (" : "lookup (") << s.dev << ", " << s.ino
                             << ")";
  }
}

// Inode numbers at and around the folding boundary are all distinct
// members, and none reaches an inode table as the value 0.
TEST(DiSet, FoldedAndUnfoldedInodeNumbersStayDistinct) {
  set_ptr set(di_set_alloc());
  const ino_t inos[] = {0,       1, kFirstFolded - 1, kFirstFolded, kFirstFolded + 1, kAllBits - 1,
                        kAllBits};
  for (ino_t ino : inos) {
    EXPECT_EQ(di_set_lookup(set.get(), 1, ino), 0) << ino;
    EXPECT_EQ(di_set_insert(set.get(), 1, ino), 1) << ino;
  }
  for (ino_t ino : inos) {
    EXPECT_EQ(di_set_insert(set.get(), 1, ino), 0) << ino;
    EXPECT_EQ(di_set_lookup(set.get(), 1, ino), 1) << ino;
    EXPECT_EQ(di_set_lookup(set.get(), 2, ino), 0) << ino;
  }
  ASSERT_NE(set->inode_map, nullptr);
  EXPECT_EQ(hash_get_n_entries(set->inode_map->table), 5u); // all but 1 and kFirstFolded - 1
  const hash_table *inodes =
      set->probe->dev == 1 ? set->probe->inode_table
                           : static_cast<di_ent *>(hash_get_first(set->device_table))->inode_table;
  EXPECT_EQ(hash_get_n_entries(inodes), 7u);
  EXPECT_EQ(hash_lookup(inodes, nullptr), nullptr);
  EXPECT_EQ(hash_lookup(inodes, reinterpret_cast<void *>(kFirstFolded - 1)),
            reinterpret_cast<void *>(kFirstFolded - 1));

  // No inode number needing a fold, no map.
  set_ptr plain(di_set_alloc());
  EXPECT_EQ(di_set_insert(plain.get(), 1, kFirstFolded - 1), 1);
  EXPECT_EQ(plain->inode_map, nullptr);
}

// 64-bit inode numbers that agree in their low 32 bits are distinct
// members whatever the width of a pointer.
TEST(DiSet, WideInodeNumbersKeepTheirHighBits) {
  set_ptr set(di_set_alloc());
  const ino_t inos[] = {5, (ino_t{1} << 32) + 5, (ino_t{7} << 32) + 5, ino_t{1} << 32,
                        (ino_t{1} << 32) - 1};
  for (ino_t ino : inos) EXPECT_EQ(di_set_insert(set.get(), 1, ino), 1) << ino;
  for (ino_t ino : inos) EXPECT_EQ(di_set_lookup(set.get(), 1, ino), 1) << ino;
  EXPECT_EQ(di_set_lookup(set.get(), 1, (ino_t{2} << 32) + 5), 0);
}

TEST(DiSet, InodeTableGrowsAndDevicesAreIndependent) {
  set_ptr set(di_set_alloc());
  for (ino_t i = 0; i < 3000; ++i) ASSERT_EQ(di_set_insert(set.get(), 9, i), 1) << i;
  for (ino_t i = 0; i < 3000; ++i) ASSERT_EQ(di_set_insert(set.get(), 9, i), 0) << i;
  ASSERT_NE(set->probe, nullptr);
  ASSERT_EQ(set->probe->dev, 9u);
  EXPECT_GT(hash_get_n_buckets(set->probe->inode_table), 3000u); // grown from a small start
  EXPECT_TRUE(hash_table_ok(set->probe->inode_table));

  for (ino_t i = 0; i < 3000; i += 7) ASSERT_EQ(di_set_lookup(set.get(), 10, i), 0) << i;
  for (ino_t i = 0; i < 3000; i += 7) ASSERT_EQ(di_set_insert(set.get(), 10, i), 1) << i;
  for (ino_t i = 1; i < 3000; i += 7) ASSERT_EQ(di_set_lookup(set.get(), 10, i), 0) << i;
  for (ino_t i = 0; i < 3000; ++i) ASSERT_EQ(di_set_lookup(set.get(), 9, i), 1) << i;
  // A lookup records the device it asks about.
  EXPECT_EQ(hash_get_n_entries(set->device_table), 2u);
  EXPECT_EQ(di_set_lookup(set.get(), 11, 1), 0);
  EXPECT_EQ(hash_get_n_entries(set->device_table), 3u);
}

// A global, because the hasher is a plain function pointer with no context argument.
int hasher_calls;
size_t counting_hasher(const void *entry, size_t n_buckets) {
  ++hasher_calls;
  return static_cast<const di_ent *>(entry)->dev % n_buckets;
}

// Devices met before are answered without a search of the device table,
// and the probe caches the device asked for last, as a search would have
// left it; a new device is searched for and recorded.
TEST(DiSet, DevicesMetBeforeAreAnsweredWithoutTheTable) {
  set_ptr set(di_set_alloc());
  ASSERT_EQ(di_set_insert(set.get(), 4, 1), 1);
  ASSERT_EQ(di_set_insert(set.get(), 6, 1), 1);
  set->device_table->hasher = counting_hasher;
  hasher_calls = 0;
  EXPECT_EQ(di_set_insert(set.get(), 4, 2), 1);
  ASSERT_NE(set->probe, nullptr);
  EXPECT_EQ(set->probe->dev, 4u);
  EXPECT_EQ(di_set_insert(set.get(), 4, 3), 1);
  EXPECT_EQ(di_set_lookup(set.get(), 6, 1), 1);
  EXPECT_EQ(set->probe->dev, 6u);
  EXPECT_EQ(di_set_lookup(set.get(), 4, 2), 1);
  EXPECT_EQ(hasher_calls, 0);
  EXPECT_EQ(di_set_insert(set.get(), 8, 1), 1);
  EXPECT_GE(hasher_calls, 1);
  EXPECT_EQ(hash_get_n_entries(set->device_table), 3u);
}

// More devices than the set keeps at hand, asked for in turn: every answer
// is the device's own.
TEST(DiSet, ManyDevicesInTurn) {
  set_ptr set(di_set_alloc());
  constexpr dev_t kDevices = 64;
  for (int round = 0; round < 2; ++round)
    for (dev_t d = 0; d < kDevices; ++d)
      ASSERT_EQ(di_set_insert(set.get(), d * 256 + 1, d + 1), round == 0 ? 1 : 0) << d;
  for (dev_t d = 0; d < kDevices; ++d) {
    ASSERT_EQ(di_set_lookup(set.get(), d * 256 + 1, d + 1), 1) << d;
    ASSERT_EQ(di_set_lookup(set.get(), d * 256 + 1, d + 2), 0) << d;
    ASSERT_EQ(set->probe->dev, d * 256 + 1);
  }
  EXPECT_EQ(hash_get_n_entries(set->device_table), kDevices);
}

TEST(DiSetAllocFail, Alloc) {
  const long points = alloc_fail::sweep([] {
    errno = 0;
    di_set *set = di_set_alloc();
    // A run with no injected failure has to produce a set; any other must give NULL with ENOMEM.
    if (alloc_fail::injected()) {
      EXPECT_EQ(set, nullptr);
      EXPECT_EQ(errno, ENOMEM);
    } else {
      ASSERT_NE(set, nullptr);
    }
    if (set != nullptr) di_set_free(set);
  });
  EXPECT_EQ(points, 3); // the set, the device table, its buckets
}

using member = std::pair<dev_t, ino_t>;

// Devices 1 to 3 with some members, device 3's inode table one insertion
// short of growing; the last call leaves a probe caching device 2. With
// FOLDED, the set already has its inode number map.
// How many dense inode numbers, from 1, fill a device's inode table up to
// where the next new one makes it grow (each takes a bucket of its own).
ino_t filling_count() {
  static const ino_t count = [] {
    set_ptr set(di_set_alloc());
    for (ino_t i = 1;; ++i) {
      EXPECT_EQ(di_set_insert(set.get(), 3, i), 1);
      di_ent key = {3, nullptr};
      const auto *ent = static_cast<const di_ent *>(hash_lookup(set->device_table, &key));
      const hash_table *t = ent->inode_table;
      if (static_cast<float>(hash_get_n_buckets_used(t)) >
          0.8f * static_cast<float>(hash_get_n_buckets(t)))
        return i;
    }
  }();
  return count;
}

set_ptr populated(bool folded) {
  set_ptr set(di_set_alloc());
  for (ino_t i = 1; i <= filling_count(); ++i) EXPECT_EQ(di_set_insert(set.get(), 3, i), 1);
  EXPECT_EQ(di_set_insert(set.get(), 1, 5), 1);
  if (folded) {
    EXPECT_EQ(di_set_insert(set.get(), 1, 0), 1);
  }
  EXPECT_EQ(di_set_insert(set.get(), 2, 7), 1);
  EXPECT_EQ(di_set_insert(set.get(), 2, 7), 0);
  return set;
}

std::vector<member> members_of(bool folded) {
  std::vector<member> m = {{1, 5}, {2, 7}};
  if (folded) m.push_back({1, 0});
  for (ino_t i = 1; i <= filling_count(); ++i) m.push_back({3, i});
  return m;
}

// Visits each device entry, so a device left in the table without an inode table by a failed
// allocation is caught. The inode map may be absent, as it exists only once a number was folded.
bool tables_ok(const di_set *set) {
  if (!hash_table_ok(set->device_table)) return false;
  for (void *e = hash_get_first(set->device_table); e != nullptr;
       e = hash_get_next(set->device_table, e)) {
    const di_ent *ent = static_cast<const di_ent *>(e);
    if (ent->inode_table == nullptr || !hash_table_ok(ent->inode_table)) return false;
  }
  return set->inode_map == nullptr || hash_table_ok(set->inode_map->table);
}

// Every allocation of a call fails in turn: -1 comes back, the tables hold,
// every member is still one, and the same call then succeeds.
TEST(DiSetAllocFail, InsertAndLookup) {
  struct Case {
    const char *what;
    bool insert, folded;
    member pair;
    int result;
  } cases[] = {
      {"insert on a new device", true, false, {8, 1}, 1},
      {"insert on a new device sharing a bucket", true, false, {14, 1}, 1},
      {"insert on a new device, folded", true, false, {8, 0}, 1},
      {"insert with a first fold", true, false, {1, kAllBits}, 1},
      {"insert with a fold", true, true, {2, kAllBits}, 1},
      {"insert growing an inode table", true, false, {3, 5000}, 1},
      {"lookup on a new device", false, false, {8, 1}, 0},
      {"lookup on a new device sharing a bucket", false, false, {15, 1}, 0},
      {"lookup with a first fold", false, false, {1, 0}, 0},
      {"lookup with a fold", false, true, {1, kFirstFolded}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const long points = alloc_fail::sweep(
        [&] { return populated(c.folded); },
        [&](set_ptr &set) {
          errno = 0;
          const int got = c.insert ? di_set_insert(set.get(), c.pair.first, c.pair.second)
                                   : di_set_lookup(set.get(), c.pair.first, c.pair.second);
          return std::make_pair(got, errno);
        },
        [&](set_ptr &set, std::pair<int, int> got, bool hit) {
          if (!hit) {
            EXPECT_EQ(got.first, c.result);
            return;
          }
          EXPECT_EQ(got.first, -1);
          EXPECT_EQ(got.second, ENOMEM);
          ASSERT_TRUE(tables_ok(set.get()));
          // Retried at once, before anything else can replace a stale probe:
          // the same call succeeds, on the right device and no other.
          std::vector<member> now = members_of(c.folded);
          if (c.insert) {
            EXPECT_EQ(di_set_insert(set.get(), c.pair.first, c.pair.second), 1);
            now.push_back(c.pair);
          } else {
            EXPECT_EQ(di_set_lookup(set.get(), c.pair.first, c.pair.second), 0);
          }
          for (dev_t d : {1, 2, 3}) {
            const bool member_now =
                std::find(now.begin(), now.end(), member{d, c.pair.second}) != now.end();
            EXPECT_EQ(di_set_lookup(set.get(), d, c.pair.second), member_now ? 1 : 0)
                << "device " << d;
          }
          for (const member &m : now) {
            ASSERT_EQ(di_set_lookup(set.get(), m.first, m.second), 1)
                << "(" << m.first << ", " << m.second << ")";
          }
          ASSERT_TRUE(tables_ok(set.get()));
        });
    // A fold into a map with room for the entry allocates nothing.
    EXPECT_GE(points, c.folded ? 0 : 1) << c.what;
  }
}

} // namespace
