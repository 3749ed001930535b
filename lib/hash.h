/** @file
   hash: a generic chained hash table of caller-owned, non-null pointers.

   The first entry of each chain lives in the bucket array; further entries
   live in overflow cells, which are recycled through a free list. Cells
   come from blocks of many that the table allocates as it needs them and
   releases with itself (hash_free), so an insertion allocates only now and
   then and a cell costs no allocator overhead. The table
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

/** Fills TUNING with the defaults: shrink threshold 0.0, shrink factor 1.0, growth threshold
   0.8, growth factor 1.414, sizes count entries.
   @par Returns
   nothing.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:record. Safe on distinct records. */
void hash_reset_tuning(hash_tuning *tuning);

/** Creates an empty table sized for CANDIDATE (entries, or buckets when the tuning says so). A
   null TUNING means the defaults, a null HASHER hashes the pointer value, a null COMPARATOR
   compares pointer values; ENTRY_RELEASE may be null.
   @return the table, or null on failure.
   @frees the caller frees the table with hash_free; the tuning record stays the caller's and
   must outlive the table.
   @errno EINVAL for an invalid tuning record; ENOMEM when memory is exhausted or no bucket
   count can represent CANDIDATE.
   @threads MT-Safe. Keeps no state. */
PORTKIT_WARN_UNUSED_RESULT
hash_table *hash_initialize(size_t candidate, const hash_tuning *tuning, hash_hasher hasher,
                            hash_comparator comparator, hash_data_freer entry_release);

/** Applies the release function (when there is one) to every entry, then frees the table and
   all its cells.
   @par Returns
   nothing.
   @frees frees TABLE; the entries are released only through the release function.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time. */
void hash_free(hash_table *table);

/** Applies the release function (when there is one) to every entry and empties the table; the
   bucket count stays and the cells are kept for reuse.
   @par Returns
   nothing.
   @frees the entries are released only through the release function.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time. */
void hash_clear(hash_table *table);

/* ---- Lookup and change ---- */

/** Looks up the stored entry equal to ENTRY.
   @return the stored entry, or null when there is none.
   @frees the entry stays the caller's.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
void *hash_lookup(const hash_table *table, const void *entry);

/** Inserts ENTRY (non-null, else abort) unless an equal entry is stored. May grow the table
   first.
   @return 1 when inserted; 0 when an equal entry was stored (then, when MATCHED_ENT is
   non-null, that entry is written to *MATCHED_ENT); -1 on failure, the table's contents
   unchanged.
   @frees the table stores the pointer; the entry stays the caller's.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time.
   @par Example
   The three results, and which of two equal entries the table keeps:
   @code{.c}
   #include <portkit/hash.h>
   #include <assert.h>
   #include <stdbool.h>
   #include <string.h>

   static size_t hash_name(const void *name, size_t n) { return hash_string(name, n); }
   static bool same_name(const void *a, const void *b) { return strcmp(a, b) == 0; }

   int main(void) {
     hash_table *t = hash_initialize(0, NULL, hash_name, same_name, NULL);
     if (t == NULL) return 1;  // -1 below is the same failure: errno is ENOMEM
     char first[] = "apple", second[] = "apple";
     const void *kept = NULL;
     assert(hash_insert_if_absent(t, first, &kept) == 1);   // stored
     assert(hash_insert_if_absent(t, second, &kept) == 0);  // an equal one is there:
     assert(kept == first);                                 // it stays, SECOND is not stored
     assert(hash_get_n_entries(t) == 1);
     hash_free(t);
     return 0;
   }
   @endcode */
PORTKIT_WARN_UNUSED_RESULT
int hash_insert_if_absent(hash_table *table, const void *entry, const void **matched_ent);

/** The same operation as hash_insert_if_absent under another name.
   @return as hash_insert_if_absent.
   @frees as hash_insert_if_absent.
   @errno as hash_insert_if_absent.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time. */
PORTKIT_WARN_UNUSED_RESULT
int hash_insert0(hash_table *table, const void *entry, const void **matched_ent);

/** Inserts ENTRY (non-null, else abort) unless an equal entry is stored. May grow the table
   first.
   @return ENTRY when it was inserted, the stored equal entry when there was one, or null on
   failure (the table's contents unchanged).
   @frees the table stores the pointer; the entry stays the caller's.
   @errno ENOMEM when memory is exhausted.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time. */
PORTKIT_WARN_UNUSED_RESULT
void *hash_insert(hash_table *table, const void *entry);

/** Removes the stored entry equal to ENTRY. May shrink the table, when its tuning asks for it;
   a shrink that fails is silent.
   @return the removed entry, or null when there is none.
   @frees the table does not release the entry: it is the caller's again.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time. */
void *hash_delete(hash_table *table, const void *entry);

/** Moves every entry into a new bucket array sized for CANDIDATE (as in hash_initialize). A
   table that has that bucket count already is left as it is, without allocating.
   @return true when the table now has that bucket count; false on failure, the table as it
   was.
   @frees the old bucket array is freed; the entries stay the caller's.
   @errno ENOMEM when memory is exhausted or no bucket count can represent CANDIDATE.
   @threads MT-Safe race:table. Safe on distinct tables; a table is used by one thread at a time. */
PORTKIT_WARN_UNUSED_RESULT
bool hash_rehash(hash_table *table, size_t candidate);

/* ---- Inspection and iteration: none changes the table or allocates ---- */

/** Counts the buckets of the array.
   @return the count.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
size_t hash_get_n_buckets(const hash_table *table);
/** Counts the buckets in use (holding at least one entry).
   @return the count.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
size_t hash_get_n_buckets_used(const hash_table *table);
/** Counts the entries stored.
   @return the count.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
size_t hash_get_n_entries(const hash_table *table);

/** Measures the longest chain (a bucket in use counts 1).
   @return its length; 0 when the table is empty.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
size_t hash_get_max_bucket_length(const hash_table *table);

/** Checks the table's records against its contents.
   @return true when a walk over all buckets finds exactly the recorded number of buckets in
   use and of entries.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
bool hash_table_ok(const hash_table *table);

/** Writes four lines to STREAM: entries, buckets, buckets used with their percentage, and the
   longest chain.
   @par Returns
   nothing; a write error is left in STREAM's error indicator.
   @frees nothing is allocated.
   @errno as the writes leave it.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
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

/** Starts a walk: the first entry in iteration order.
   @return that entry, or null for an empty table.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
void *hash_get_first(const hash_table *table);

/** Continues a walk: the entry after ENTRY in iteration order. ENTRY is matched by pointer;
   when the pointer is not stored, the result is the first entry of the buckets after ENTRY's
   bucket.
   @return that entry, or null after the last.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
void *hash_get_next(const hash_table *table, const void *entry);

/** Copies up to BUFFER_SIZE entries into BUFFER in iteration order. Nothing past BUFFER_SIZE
   slots is written.
   @return how many entries it copied.
   @frees BUFFER is the caller's; the entries too.
   @errno untouched.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
size_t hash_get_entries(const hash_table *table, void **buffer, size_t buffer_size);

/** Calls PROCESSOR(entry, PROCESSOR_DATA) for each entry in iteration order, stopping at the
   first false result. PROCESSOR must not change the table.
   @return the number of true results before the first false one, or the number of entries when
   none was false.
   @frees nothing is allocated.
   @errno as PROCESSOR leaves it.
   @threads MT-Safe race:table. Safe on distinct tables; reads TABLE only, so several threads may
   call the inspection functions on one table while none changes it. */
size_t hash_do_for_each(const hash_table *table, hash_processor processor, void *processor_data);

/** A hasher for NUL-terminated strings: value = (value * 31 + byte) mod N_BUCKETS over the
   bytes read as unsigned, from 0. N_BUCKETS must be non-zero.
   @return an index below N_BUCKETS.
   @frees nothing is allocated.
   @errno untouched.
   @threads MT-Safe. Keeps no state. */
size_t hash_string(const char *string, size_t n_buckets);

PORTKIT_END_DECLS

#endif
