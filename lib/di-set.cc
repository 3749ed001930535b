#include "di-set.h"
#include "internal/interface/errno-saver.h"
#include "internal/hash/hash-buckets.h"
#include "internal/hash/hash-keyed.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

constexpr size_t kDeviceTableSize = 11;
// A device's inode table starts small and grows with it: most devices of a
// walk hold few of its files.
constexpr size_t kInodeTableSize = 127;
// Growing by half as much again moves each number fewer times on its way
// up from the small start.
const hash_tuning kInodeTuning = {0.0f, 1.0f, 0.8f, 2.0f, false};

// The set as allocated: the public record, then a cache of the devices met
// so far, each with its inode table, so that a call for another device than
// the last one finds its table without a search of the device table. Slots
// are direct-mapped by device number; a slot with a null table is empty.
// Cached tables stay valid: a device entry that has a table is never taken
// out of the device table before the set is freed.
constexpr size_t kCachedDevices = 8;

struct set_block {
  di_set set;
  struct {
    dev_t dev;
    hash_table *inode_table;
  } devices[kCachedDevices];
};

set_block *block_of(di_set *set) { return reinterpret_cast<set_block *>(set); }

auto &device_slot(di_set *set, dev_t dev) {
  // The high bits of a multiplicative hash: device numbers differ in their
  // minor part, in their major part, or in both.
  const auto h = static_cast<uint64_t>(dev) * 0x9E3779B97F4A7C15u;
  return block_of(set)->devices[h >> 61];
}
static_assert(kCachedDevices == 8, "device_slot takes the top 3 bits");

// Inode numbers from 1 up to this are stored as they are, as pointer
// values: 2^63 - 2 with 64-bit pointers, 2^31 - 2 with 32-bit ones. Zero
// would read as an empty cell, and folded numbers are handed out from just
// above, by an inode number map whose numbers are size_t.
constexpr uintptr_t kLargestUnfolded = UINTPTR_MAX / 2 - 1;
static_assert(sizeof(size_t) == sizeof(uintptr_t), "folded numbers are table values");

namespace impl = portkit::hash_impl;

// Both levels are keyed tables (internal/hash-keyed.h), searched in place:
// a device entry's first word is its device number, which the device
// table's hasher takes modulo the bucket count and its comparator compares.
static_assert(offsetof(di_ent, dev) == 0 && sizeof(dev_t) == sizeof(uint64_t),
              "a device entry's first word is its device number");
constexpr hash_hasher di_ent_hash = impl::first_word_hasher;
constexpr hash_comparator di_ent_compare = impl::first_word_equal;

void di_ent_free(void *entry) {
  auto *ent = static_cast<di_ent *>(entry);
  if (ent->inode_table != nullptr) hash_free(ent->inode_table);
  free(ent);
}

// The entry value itself, as an unsigned number, modulo the bucket count:
// the hash module's value hasher, with the default comparator. The inode
// tables hold numbers.
constexpr hash_hasher di_ino_hash = impl::value_hasher;
using numbers = impl::number_entries;

// DEV's inode table from the device table, recorded there on first sight;
// null with errno ENOMEM when memory is exhausted, the set then as it was.
// The probe, when it is kept, caches DEV.
hash_table *find_device(di_set *set, dev_t dev) {
  di_ent *probe = set->probe;
  if (probe == nullptr) {
    probe = static_cast<di_ent *>(malloc(sizeof *probe));
    if (probe == nullptr) return nullptr;
    probe->inode_table = nullptr;
    set->probe = probe;
  }

  probe->dev = dev;
  const void *matched = nullptr;
  const int added =
      impl::keyed_insert<impl::first_word_entries>(set->device_table, probe, &matched);
  auto *stored = static_cast<di_ent *>(const_cast<void *>(added == 1   ? probe
                                                          : added == 0 ? matched
                                                                       : nullptr));
  if (stored == nullptr) {
    // The probe carries DEV with another device's table; kept, it would
    // answer a retry for DEV through the cache above.
    free(probe);
    set->probe = nullptr;
    return nullptr;
  }

  if (stored != probe) {
    // Known: the probe stays spare and caches this device.
    probe->inode_table = stored->inode_table;
    return probe->inode_table;
  }

  // New: the device table owns the probe now.
  set->probe = nullptr;
  probe->inode_table =
      hash_initialize(kInodeTableSize, &kInodeTuning, di_ino_hash, nullptr, nullptr);
  if (probe->inode_table == nullptr) {
    // Take the device out again rather than keep it without a table, which
    // would make every later call for it fail.
    const portkit::errno_saver keep;
    hash_delete(set->device_table, probe);
    free(probe);
    return nullptr;
  }
  return probe->inode_table;
}

// Device DEV's inode table, recorded in the set on first sight; null with
// errno ENOMEM when memory is exhausted, the set then as it was.
hash_table *map_device(di_set *set, dev_t dev) {
  di_ent *probe = set->probe;

  // A device met before: the probe caches it, as a search of the device
  // table would have left it. Asked first, before the probe's own device,
  // which a walk over several devices changes too often for a branch on it
  // to be predicted.
  auto &slot = device_slot(set, dev);
  if (slot.inode_table != nullptr && slot.dev == dev) [[likely]] {
    if (probe == nullptr) [[unlikely]] {
      // The last device was new and took the probe: a spare one, as the
      // search would have allocated.
      probe = static_cast<di_ent *>(malloc(sizeof *probe));
      if (probe == nullptr) return nullptr;
      set->probe = probe;
    }
    probe->dev = dev;
    probe->inode_table = slot.inode_table;
    return slot.inode_table;
  }

  // The device looked up last.
  if (probe != nullptr && probe->dev == dev) return probe->inode_table;

  hash_table *const table = find_device(set, dev);
  if (table != nullptr) slot = {dev, table};
  return table;
}

// INO as a non-null table value, or 0 with errno ENOMEM.
uintptr_t map_inode_number(di_set *set, ino_t ino) {
  if (ino != 0 && ino <= kLargestUnfolded) return static_cast<uintptr_t>(ino);
  if (set->inode_map == nullptr) {
    set->inode_map = ino_map_alloc(kLargestUnfolded + 1);
    if (set->inode_map == nullptr) return 0;
  }
  const size_t folded = ino_map_insert(set->inode_map, ino);
  return folded == INO_MAP_INSERT_FAILURE ? 0 : folded;
}

} // namespace

di_set *di_set_alloc(void) {
  auto *block = static_cast<set_block *>(malloc(sizeof(set_block)));
  if (block == nullptr) return nullptr;
  for (auto &slot : block->devices) slot = {0, nullptr};
  di_set *set = &block->set;
  set->device_table =
      hash_initialize(kDeviceTableSize, nullptr, di_ent_hash, di_ent_compare, di_ent_free);
  if (set->device_table == nullptr) {
    free(block);
    return nullptr;
  }
  set->inode_map = nullptr;
  set->probe = nullptr;
  return set;
}

void di_set_free(di_set *set) {
  hash_free(set->device_table);
  if (set->inode_map != nullptr) ino_map_free(set->inode_map);
  // The probe's table, if any, belongs to a device entry.
  free(set->probe);
  free(block_of(set));
}

int di_set_insert(di_set *set, dev_t dev, ino_t ino) {
  hash_table *inodes = map_device(set, dev);
  if (inodes == nullptr) return -1;
  const uintptr_t value = map_inode_number(set, ino);
  if (value == 0) return -1;
  return impl::keyed_insert<numbers>(inodes, reinterpret_cast<const void *>(value), nullptr);
}

int di_set_lookup(di_set *set, dev_t dev, ino_t ino) {
  hash_table *inodes = map_device(set, dev);
  if (inodes == nullptr) return -1;
  const uintptr_t value = map_inode_number(set, ino);
  if (value == 0) return -1;
  return impl::keyed_lookup<numbers>(inodes, reinterpret_cast<const void *>(value)) != nullptr;
}
