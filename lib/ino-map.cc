#include "ino-map.h"
#include "internal/hash/hash-keyed.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

namespace impl = portkit::hash_impl;

// A map starts small and grows with what it numbers: most maps number few
// inode numbers. It grows by the default factor: doubling moved each entry
// fewer times, but just after a growth its buckets alone cost 20 bytes an
// entry (with the record and the cells, more than 40); by 1.414, at most
// 14.
constexpr size_t kInitialSize = 127;
const hash_tuning kTuning = {0.0f, 1.0f, 0.8f, 1.414f, false};

// An entry's inode number is its first word: the table is keyed by it
// (internal/hash-keyed.h), its hasher the inode number modulo the bucket
// count and its comparator the equality of inode numbers, which the map's
// own searches compute in place.
static_assert(offsetof(ino_map_ent, ino) == 0 && sizeof(ino_t) == sizeof(uint64_t),
              "an entry's first word is its inode number");
constexpr hash_hasher ino_hash = impl::first_word_hasher;
constexpr hash_comparator ino_compare = impl::first_word_equal;
using keyed = impl::first_word_entries;

// Entries come from chunks that the map owns, handed out in order and given
// back only all at once: an entry needs no allocation of its own (and none
// of the allocator's bookkeeping), and entries made together lie together.
// A new chunk holds a quarter as many entries as the map has numbered, from
// a small first one up to a cap: the chunks' unused entries stay below a
// fifth of the used ones (doubling left up to as many unused as used).
constexpr size_t kFirstChunk = 32;
constexpr size_t kLargestChunk = 4096;

struct chunk {
  chunk *next;
  size_t capacity;
  ino_map_ent entries[1]; // CAPACITY of them, the chunk allocated to fit
};

// The map as allocated: the public record, then its entry chunks, the most
// recent first, how many entries of that one are handed out, and an entry
// given back by a failed insertion, handed out first.
struct map_block {
  ino_map map;
  chunk *chunks;
  size_t used;
  ino_map_ent *spare;
};

map_block *block_of(ino_map *map) { return reinterpret_cast<map_block *>(map); }

// A fresh entry, or null when memory is exhausted.
ino_map_ent *take_entry(map_block *b) {
  if (ino_map_ent *e = b->spare) {
    b->spare = nullptr;
    return e;
  }
  chunk *head = b->chunks;
  if (head == nullptr || b->used == head->capacity) {
    const size_t quarter = hash_get_n_entries(b->map.table) / 4;
    const size_t capacity = quarter < kFirstChunk     ? kFirstChunk
                            : quarter > kLargestChunk ? kLargestChunk
                                                      : quarter;
    auto *fresh =
        static_cast<chunk *>(malloc(offsetof(chunk, entries) + capacity * sizeof(ino_map_ent)));
    if (fresh == nullptr) return nullptr;
    fresh->next = head;
    fresh->capacity = capacity;
    b->chunks = fresh;
    b->used = 0;
    head = fresh;
  }
  return &head->entries[b->used++];
}

} // namespace

ino_map *ino_map_alloc(size_t start) {
  auto *block = static_cast<map_block *>(malloc(sizeof(map_block)));
  if (block == nullptr) return nullptr;
  ino_map *map = &block->map;
  // The chunks hold the entries: the table releases none.
  map->table = hash_initialize(kInitialSize, &kTuning, ino_hash, ino_compare, nullptr);
  if (map->table == nullptr) {
    free(block);
    return nullptr;
  }
  map->next_number = start;
  map->probe = nullptr;
  block->chunks = nullptr;
  block->used = 0;
  block->spare = nullptr;
  return map;
}

void ino_map_free(ino_map *map) {
  map_block *b = block_of(map);
  hash_free(map->table);
  // The probe, like every entry, lies in a chunk.
  for (chunk *c = b->chunks; c != nullptr;) {
    chunk *next = c->next;
    free(c);
    c = next;
  }
  free(b);
}

size_t ino_map_insert(ino_map *map, ino_t ino) {
  ino_map_ent *probe = map->probe;

  // The previous call's answer, when it was for the same inode number.
  if (probe != nullptr && probe->ino == ino) return probe->number;

  if (probe == nullptr) {
    probe = take_entry(block_of(map));
    if (probe == nullptr) return INO_MAP_INSERT_FAILURE;
    map->probe = probe;
  }

  probe->ino = ino;
  hash_entry *bucket;
  if (auto *stored =
          static_cast<ino_map_ent *>(impl::keyed_find<keyed>(map->table, probe, &bucket))) {
    // Known: the probe stays spare and caches this answer.
    probe->number = stored->number;
    return probe->number;
  }

  if (impl::insert_absent(map->table, probe, bucket) < 0) {
    // The probe now carries INO without a valid number; kept, it would
    // answer a retry for INO through the cache above.
    block_of(map)->spare = probe;
    map->probe = nullptr;
    return INO_MAP_INSERT_FAILURE;
  }

  // New: the table holds the probe now.
  map->probe = nullptr;
  probe->number = map->next_number++;
  return probe->number;
}
