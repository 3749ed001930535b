/** @file
   hash: a generic chained hash table of caller-owned, non-null pointers.

   The first entry of each chain lives in the bucket array; further entries
   live in overflow cells, which are recycled through a free list. The table
   grows (and, with a tuning that asks for it, shrinks) by rehashing into a
   new prime-sized bucket array; growth is driven by the number of buckets in
   use, not by the number of entries.

   The table never dereferences entries itself: only the caller's hasher,
   comparator and release function do. It owns its bucket array, its cells
   and itself, never the entries (except that the release function, when
   given, is applied to them by hash_clear and hash_free).

   The hasher and the comparator must agree: entries the comparator calls
   equal must hash to the same bucket, or the table holds duplicates that
   lookups and deletions miss.

   Failures are memory exhaustion (errno ENOMEM), an unrepresentable size
   (ENOMEM) or an invalid tuning record (EINVAL). Caller errors that no valid
   use reaches abort(): a null entry given for insertion, a hasher result not
   below the bucket count.

   Not thread-safe: a table is used by one thread at a time. The fields of
   the records below are shown for inspection and debugging; change them
   only through these functions. */
#ifndef PORTKIT_HASH_H
#define PORTKIT_HASH_H

#include "attributes.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>

PORTKIT_BEGIN_DECLS

/** Growth and shrinking parameters. A table points at its caller's record
   (nothing is copied), so the record must outlive the table. */
typedef struct hash_tuning {
  float shrink_threshold;    /**< shrink when the used fraction falls below */
  float shrink_factor;       /**< new size / old size when shrinking */
  float growth_threshold;    /**< grow when the used fraction exceeds */
  float growth_factor;       /**< new size / old size when growing */
  bool size_is_bucket_count; /**< sizes given are bucket counts, not entry counts */
} hash_tuning;

/** One cell: a bucket of the array, an overflow cell, or a free cell. */
typedef struct hash_entry {
  void *data;              /**< the entry; null for an empty bucket or free cell */
  struct hash_entry *next; /**< next cell of the chain or of the free list */
} hash_entry;

/** Returns a bucket index below N_BUCKETS for ENTRY. */
typedef size_t (*hash_hasher)(const void *entry, size_t n_buckets);
/** True when the two entries are equal. */
typedef bool (*hash_comparator)(const void *a, const void *b);
/** Releases an entry that the table is discarding. */
typedef void (*hash_data_freer)(void *entry);
/** Called for each entry by hash_do_for_each; false stops the walk. */
typedef bool (*hash_processor)(void *entry, void *processor_data);

/** A table; allocated by hash_initialize, freed by hash_free. */
typedef struct hash_table {
  hash_entry *bucket;            /**< the bucket array */
  const hash_entry *bucket_end;  /**< just past its last bucket */
  size_t n_buckets;              /**< odd, prime, at least 11 */
  size_t n_buckets_used;         /**< buckets whose data is non-null */
  size_t n_entries;              /**< entries stored */
  const hash_tuning *tuning;     /**< the caller's record, or the defaults */
  hash_hasher hasher;            /**< bucket index of an entry */
  hash_comparator comparator;    /**< equality of two entries */
  hash_data_freer entry_release; /**< may be null */
  hash_entry *free_cells;        /**< recycled overflow cells */
} hash_table;

/* ---- Creation, destruction, tuning ---- */

/** Fills TUNING with the defaults: shrink threshold 0.0, shrink factor 1.0,
   growth threshold 0.8, growth factor 1.414, sizes count entries. */
void hash_reset_tuning(hash_tuning *tuning);

/** Creates an empty table sized for CANDIDATE (entries, or buckets when the
   tuning says so). A null TUNING means the defaults, a null HASHER hashes
   the pointer value, a null COMPARATOR compares pointer values;
   ENTRY_RELEASE may be null. Returns the table, to be freed with hash_free,
   or null: EINVAL for an invalid tuning record, ENOMEM when memory is
   exhausted or no bucket count can represent CANDIDATE. */
PORTKIT_WARN_UNUSED_RESULT
hash_table *hash_initialize(size_t candidate, const hash_tuning *tuning, hash_hasher hasher,
                            hash_comparator comparator, hash_data_freer entry_release);

/** Applies the release function (when there is one) to every entry, then
   frees the table and all its cells. */
void hash_free(hash_table *table);

/** Applies the release function (when there is one) to every entry and
   empties the table; the bucket count stays and the cells are kept for
   reuse. */
void hash_clear(hash_table *table);

/* ---- Lookup and change ---- */

/** Returns the stored entry equal to ENTRY, or null. */
void *hash_lookup(const hash_table *table, const void *entry);

/** Inserts ENTRY (non-null, else abort) unless an equal entry is stored.
   Returns 1 when inserted; 0 when an equal entry was stored, which is then
   written to *MATCHED_ENT when MATCHED_ENT is non-null; -1 with errno ENOMEM
   when memory is exhausted, the table's contents unchanged. May grow the
   table first. */
PORTKIT_WARN_UNUSED_RESULT
int hash_insert_if_absent(hash_table *table, const void *entry, const void **matched_ent);

/** The same operation as hash_insert_if_absent under another name. */
PORTKIT_WARN_UNUSED_RESULT
int hash_insert0(hash_table *table, const void *entry, const void **matched_ent);

/** Inserts ENTRY (non-null, else abort). Returns ENTRY when it was inserted,
   the stored equal entry when there was one, or null with errno ENOMEM when
   memory is exhausted (the table's contents unchanged). */
PORTKIT_WARN_UNUSED_RESULT
void *hash_insert(hash_table *table, const void *entry);

/** Removes the stored entry equal to ENTRY and returns it (the table does not
   release it), or returns null when there is none. May shrink the table,
   when its tuning asks for it; a shrink that fails is silent. */
void *hash_delete(hash_table *table, const void *entry);

/** Moves every entry into a new bucket array sized for CANDIDATE (as in
   hash_initialize). Returns true when the table now has that bucket count
   (also when it had it already, without allocating), false with errno
   ENOMEM and the table as it was when memory is exhausted or no bucket count
   can represent CANDIDATE. */
PORTKIT_WARN_UNUSED_RESULT
bool hash_rehash(hash_table *table, size_t candidate);

/* ---- Inspection and iteration: none changes the table or allocates ---- */

/** The number of buckets of the array. */
size_t hash_get_n_buckets(const hash_table *table);
/** The number of buckets in use (holding at least one entry). */
size_t hash_get_n_buckets_used(const hash_table *table);
/** The number of entries stored. */
size_t hash_get_n_entries(const hash_table *table);

/** The length of the longest chain (a bucket in use counts 1); 0 when empty. */
size_t hash_get_max_bucket_length(const hash_table *table);

/** True when a walk over all buckets finds exactly the recorded number of
   buckets in use and of entries. */
bool hash_table_ok(const hash_table *table);

/** Writes four lines to STREAM: entries, buckets, buckets used with their
   percentage, and the longest chain. */
void hash_print_statistics(const hash_table *table, FILE *stream);

/* Iteration order: buckets in array order; within a bucket, the bucket
   cell's entry, then the overflow cells in chain order (the later of two
   colliding insertions comes first among the overflow cells).

   Changing the table during a walk: hash_get_next finds its place from the
   entry it is given, so that entry must still be in the table. To delete as
   you go, take the next entry first, then delete the current one. Any
   insertion, and any deletion that may shrink the table (a tuning with a
   shrink threshold), can rehash and reorder everything: start the walk
   again after it. A deleted entry handed to hash_get_next is not found, and
   the walk resumes at the next bucket, skipping the rest of its chain. */

/** The first entry in iteration order, or null for an empty table. */
void *hash_get_first(const hash_table *table);

/** The entry after ENTRY in iteration order, or null after the last. ENTRY
   is matched by pointer; when the pointer is not stored, the result is the
   first entry of the buckets after ENTRY's bucket. */
void *hash_get_next(const hash_table *table, const void *entry);

/** Copies up to BUFFER_SIZE entries into BUFFER in iteration order; returns
   how many it copied. Nothing past BUFFER_SIZE slots is written. */
size_t hash_get_entries(const hash_table *table, void **buffer, size_t buffer_size);

/** Calls PROCESSOR(entry, PROCESSOR_DATA) for each entry in iteration order,
   stopping at the first false result. Returns the number of true results
   before it, or the number of entries when none was false. PROCESSOR must
   not change the table. */
size_t hash_do_for_each(const hash_table *table, hash_processor processor, void *processor_data);

/** A hasher for NUL-terminated strings: value = (value * 31 + byte) mod
   N_BUCKETS over the bytes read as unsigned, from 0. Returns an index below
   N_BUCKETS (N_BUCKETS must be non-zero). */
size_t hash_string(const char *string, size_t n_buckets);

PORTKIT_END_DECLS

#endif
