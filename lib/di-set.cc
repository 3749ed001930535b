#include "di-set.h"
#include "internal/errno-saver.h"
#include "internal/hash-buckets.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

constexpr size_t kDeviceTableSize = 11;
constexpr size_t kInodeTableSize = 1021;

// Inode numbers from 1 up to this are stored as they are, as pointer
// values: 2^63 - 2 with 64-bit pointers, 2^31 - 2 with 32-bit ones. Zero
// would read as an empty cell, and folded numbers are handed out from just
// above, by an inode number map whose numbers are size_t.
constexpr uintptr_t kLargestUnfolded = UINTPTR_MAX / 2 - 1;
static_assert(sizeof(size_t) == sizeof(uintptr_t), "folded numbers are table values");

size_t di_ent_hash(const void *entry, size_t n_buckets) {
  return static_cast<const di_ent *>(entry)->dev % n_buckets;
}

bool di_ent_compare(const void *a, const void *b) {
  return static_cast<const di_ent *>(a)->dev == static_cast<const di_ent *>(b)->dev;
}

void di_ent_free(void *entry) {
  auto *ent = static_cast<di_ent *>(entry);
  if (ent->inode_table != nullptr) hash_free(ent->inode_table);
  free(ent);
}

// The entry value itself, as an unsigned number, modulo the bucket count:
// the hash module's value hasher, whose index the table computes without a
// division.
constexpr hash_hasher di_ino_hash = portkit::hash_impl::value_hasher;

// Device DEV's inode table, recorded in the set on first sight; null with
// errno ENOMEM when memory is exhausted, the set then as it was.
hash_table *map_device(di_set *set, dev_t dev) {
  di_ent *probe = set->probe;

  // The device looked up last.
  if (probe != nullptr && probe->dev == dev) return probe->inode_table;

  if (probe == nullptr) {
    probe = static_cast<di_ent *>(malloc(sizeof *probe));
    if (probe == nullptr) return nullptr;
    probe->inode_table = nullptr;
    set->probe = probe;
  }

  probe->dev = dev;
  auto *stored = static_cast<di_ent *>(hash_insert(set->device_table, probe));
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
  probe->inode_table = hash_initialize(kInodeTableSize, nullptr, di_ino_hash, nullptr, nullptr);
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
  auto *set = static_cast<di_set *>(malloc(sizeof(di_set)));
  if (set == nullptr) return nullptr;
  set->device_table =
      hash_initialize(kDeviceTableSize, nullptr, di_ent_hash, di_ent_compare, di_ent_free);
  if (set->device_table == nullptr) {
    free(set);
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
  free(set);
}

int di_set_insert(di_set *set, dev_t dev, ino_t ino) {
  hash_table *inodes = map_device(set, dev);
  if (inodes == nullptr) return -1;
  const uintptr_t value = map_inode_number(set, ino);
  if (value == 0) return -1;
  return hash_insert_if_absent(inodes, reinterpret_cast<const void *>(value), nullptr);
}

int di_set_lookup(di_set *set, dev_t dev, ino_t ino) {
  hash_table *inodes = map_device(set, dev);
  if (inodes == nullptr) return -1;
  const uintptr_t value = map_inode_number(set, ino);
  if (value == 0) return -1;
  return hash_lookup(inodes, reinterpret_cast<const void *>(value)) != nullptr;
}
