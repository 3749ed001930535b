#include "ino-map.h"

#include <stdlib.h>

namespace {

// Sized for a directory walk's worth of hard-linked files before growing.
constexpr size_t kInitialSize = 1021;

size_t ino_hash(const void *entry, size_t n_buckets) {
  return static_cast<size_t>(static_cast<const ino_map_ent *>(entry)->ino % n_buckets);
}

bool ino_compare(const void *a, const void *b) {
  return static_cast<const ino_map_ent *>(a)->ino == static_cast<const ino_map_ent *>(b)->ino;
}

} // namespace

ino_map *ino_map_alloc(size_t start) {
  auto *map = static_cast<ino_map *>(malloc(sizeof(ino_map)));
  if (map == nullptr) return nullptr;
  map->table = hash_initialize(kInitialSize, nullptr, ino_hash, ino_compare, free);
  if (map->table == nullptr) {
    free(map);
    return nullptr;
  }
  map->next_number = start;
  map->probe = nullptr;
  return map;
}

void ino_map_free(ino_map *map) {
  hash_free(map->table);
  free(map->probe);
  free(map);
}

size_t ino_map_insert(ino_map *map, ino_t ino) {
  ino_map_ent *probe = map->probe;

  // The previous call's answer, when it was for the same inode number.
  if (probe != nullptr && probe->ino == ino) return probe->number;

  if (probe == nullptr) {
    probe = static_cast<ino_map_ent *>(malloc(sizeof *probe));
    if (probe == nullptr) return INO_MAP_INSERT_FAILURE;
    map->probe = probe;
  }

  probe->ino = ino;
  auto *stored = static_cast<ino_map_ent *>(hash_insert(map->table, probe));
  if (stored == nullptr) {
    // The probe now carries INO without a valid number; kept, it would
    // answer a retry for INO through the cache above.
    free(probe);
    map->probe = nullptr;
    return INO_MAP_INSERT_FAILURE;
  }

  if (stored == probe) {
    // New: the table owns the probe now.
    map->probe = nullptr;
    probe->number = map->next_number++;
    return probe->number;
  }

  // Known: the probe stays spare and caches this answer.
  probe->number = stored->number;
  return probe->number;
}
