// Keyed tables: lookups and insertions inlined into the modules built on
// the hash table, for tables whose entries carry a 64-bit key the table
// can read itself, so that no call goes through the hasher or the
// comparator pointer. Internal: not installed, not part of the API.
//
// A keyed table is an ordinary table of the hash module made with one of
// two pairs of callbacks, which this header names:
// - number entries: every entry is a number cast to a pointer, and is its
//   own key; made with hasher value_hasher and the default comparator
//   (null). di-set's inode tables.
// - first-word entries: every entry points at a record whose first member
//   is its key, a uint64_t (or a type of the same width and
//   representation, such as ino_t); made with first_word_hasher and
//   first_word_equal. ino-map's records.
// The hasher is the key modulo the bucket count and two entries are equal
// exactly when their keys are.
//
// What the seam promises, for a table made so:
// - keyed_find and keyed_lookup find what hash_lookup finds for an entry
//   with that key (which entry, and null for none), reading no more than
//   the chain of the key's bucket;
// - keyed_insert is hash_insert_if_absent: the same result, the same
//   matched entry, counts, growth, chain order and allocation-failure
//   behaviour (-1 with errno ENOMEM, the table unchanged);
// - the table stays a table of the hash module: every public function
//   (insertion, deletion, rehash, iteration, statistics, hash_free) may be
//   used on it beside the seam, and its invariants are those of hash.cc.
// On a table with other callbacks each function of the seam is the
// general one it names, so a caller that swaps a callback loses speed,
// never a result. The caller promises that a first-word entry's key does
// not change while the entry is in the table.
//
// The record a table is allocated as is defined here too: the seam reads
// the index reciprocal kept after the public record.
#ifndef PORTKIT_INTERNAL_HASH_KEYED_H
#define PORTKIT_INTERNAL_HASH_KEYED_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <portkit/hash.h>
#include <portkit/internal/hash/hash-buckets.h>

namespace portkit::hash_impl {

// ---- The table as allocated ----

// A block of overflow cells: this header, then CAPACITY cells.
struct cell_block {
  cell_block *next; // the block made before this one
  size_t capacity;
};
static_assert(sizeof(cell_block) % alignof(hash_entry) == 0, "cells follow the header");

// Where overflow cells come from once the free list is empty: the cells of
// the newest block not yet handed out, from UNUSED to UNUSED_END.
struct cell_pool {
  cell_block *blocks; // newest first
  hash_entry *unused, *unused_end;
};

// The public record, then what the table keeps for itself: the reciprocal
// of the bucket count, with which the bucket index of the hashers the
// table knows comes from two multiplications instead of a division
// (RECIPROCAL_OF is the bucket count it was made for; a record whose count
// differs, changed from outside, divides), and its pool of cells.
struct table_block {
  hash_table table;
  uint64_t reciprocal;
  size_t reciprocal_of;
  cell_pool pool;
};

inline table_block *block_of(hash_table *table) { return reinterpret_cast<table_block *>(table); }
inline const table_block *block_of(const hash_table *table) {
  return reinterpret_cast<const table_block *>(table);
}

// ---- The callbacks of keyed tables ----

// The first word of the record ENTRY points at, modulo the bucket count.
size_t first_word_hasher(const void *entry, size_t n_buckets);
// True when the records' first words are equal.
bool first_word_equal(const void *a, const void *b);
// The default comparator: pointer equality.
bool pointer_equal(const void *a, const void *b);

// Each kind: the key of an entry, and whether a table has the kind's
// callbacks (on any other, the seam takes the general path).
struct number_entries {
  static uint64_t key_of(const void *entry) { return reinterpret_cast<uintptr_t>(entry); }
  static bool serves(const hash_table *table) {
    return table->hasher == value_hasher && table->comparator == pointer_equal;
  }
};

struct first_word_entries {
  static uint64_t key_of(const void *entry) {
    uint64_t key;
    memcpy(&key, entry, sizeof key);
    return key;
  }
  static bool serves(const hash_table *table) {
    return table->hasher == first_word_hasher && table->comparator == first_word_equal;
  }
};

// ---- The seam ----

// KEY's bucket: the same as the table's hasher gives an entry with KEY.
inline hash_entry *keyed_bucket(const hash_table *table, uint64_t key) {
  const table_block *b = block_of(table);
  const size_t n = table->n_buckets;
  if (b->reciprocal_of == n) [[likely]]
    return table->bucket + reduce(key, n, b->reciprocal);
  return table->bucket + remainder(key, n);
}

// The search of hash_lookup and hash_insert_if_absent, through the
// table's callbacks: the stored entry equal to ENTRY, or null; *BUCKET is
// ENTRY's bucket either way.
void *find_any(const hash_table *table, const void *entry, hash_entry **bucket);

// The stored entry equal to ENTRY (one with its key), or null; *BUCKET is
// ENTRY's bucket either way.
template <class Entries>
inline void *keyed_find(const hash_table *table, const void *entry, hash_entry **bucket) {
  if (!Entries::serves(table)) [[unlikely]]
    return find_any(table, entry, bucket);
  const uint64_t key = Entries::key_of(entry);
  hash_entry *head = keyed_bucket(table, key);
  *bucket = head;
  if (head->data == nullptr) return nullptr;
  for (hash_entry *cell = head; cell != nullptr; cell = cell->next)
    if (Entries::key_of(cell->data) == key) return cell->data;
  return nullptr;
}

// hash_lookup(TABLE, ENTRY).
template <class Entries> inline void *keyed_lookup(const hash_table *table, const void *entry) {
  hash_entry *bucket;
  return keyed_find<Entries>(table, entry, &bucket);
}

// The second half of hash_insert_if_absent, for ENTRY (non-null) that is
// not in TABLE and whose bucket is BUCKET: grows the table when it should,
// then stores ENTRY. 1, or -1 with errno ENOMEM and the table unchanged.
int insert_absent(hash_table *table, const void *entry, hash_entry *bucket);

// hash_insert_if_absent(TABLE, ENTRY, MATCHED_ENT).
template <class Entries>
inline int keyed_insert(hash_table *table, const void *entry, const void **matched_ent) {
  if (entry == nullptr) abort();
  hash_entry *bucket;
  if (void *found = keyed_find<Entries>(table, entry, &bucket)) {
    if (matched_ent != nullptr) *matched_ent = found;
    return 0;
  }
  return insert_absent(table, entry, bucket);
}

} // namespace portkit::hash_impl

#endif
