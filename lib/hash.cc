// How this file is built. Three layers, each on the one before:
// - Bucket arithmetic (namespace hash_impl, shared with di-set and the tests
//   through internal/hash-buckets.h): bucket counts from size candidates and
//   tuning, primality, and the division-free index of the hashers the table
//   knows (its default, value_hasher and first_word_hasher).
// - Cells: an entry's bucket (bucket_for, or default_keys for the default
//   callbacks, which needs no call), taking overflow cells from the free
//   list and the table's blocks and releasing them, find_entry (the one
//   search of insertion and deletion, and the rule that pointers compare
//   before the comparator), and transfer_entries (the move of a rehash,
//   which fetches ahead).
// - The public functions: growth and shrinking are decided in
//   insert_absent (the second half of hash_insert_if_absent, which the
//   keyed tables of internal/hash-keyed.h call after their own search) and
//   hash_delete (needs_growth, needs_shrink, check_tuning), the counts are
//   kept there and in transfer_entries, and hash_rehash alone allocates
//   bucket arrays and undoes a failed move.
//
// Invariants, true whenever no function of this file is running, and
// checked, every one, by broken_invariant:
// - bucket_end is bucket + n_buckets; n_buckets is a prime from 11 to
//   kMaxBuckets; tuning is not null.
// - A bucket is in use exactly when its data is non-null; an empty bucket
//   has a null next. The cells after a bucket cell (its overflow cells) all
//   hold an entry.
// - Every entry lies in the bucket its hasher gives for it, and no two
//   entries of a chain are equal under the comparator (equal entries hash
//   alike, so no two of the table are).
// - n_buckets_used counts the buckets in use, n_entries all entries.
// - Every cell of free_cells holds null, and is in no chain.
// - Every overflow cell and every free cell lies in a block of the table's
//   pool, before the newest block's unused cells.
// - The index reciprocal is current: the table block's reciprocal is
//   reciprocal(n_buckets), made for reciprocal_of == n_buckets. Set where
//   n_buckets changes (hash_initialize, hash_rehash); a caller who writes
//   n_buckets himself makes it stale, and bucket_index then divides.
#include "hash.h"
#include "internal/interface/errno-saver.h"
#include "internal/hash/hash-buckets.h"
#include "internal/hash/hash-keyed.h"

#include <errno.h>
#include <float.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

constexpr hash_tuning default_tuning = {
    0.0f,   // shrink_threshold
    1.0f,   // shrink_factor
    0.8f,   // growth_threshold
    1.414f, // growth_factor
    false,  // size_is_bucket_count
};

// The largest bucket count handed out: 2^61 - 1, or what size_t holds where
// it is narrower. The byte size of such an array can still exceed the
// address space; calloc refuses that one.
constexpr uint64_t kBucketLimit = (uint64_t{1} << 61) - 1;
constexpr size_t kMaxBuckets =
    SIZE_MAX < kBucketLimit ? SIZE_MAX : static_cast<size_t>(kBucketLimit);

// SIZE_MAX + 1 (2^64, or 2^32 where size_t has 32 bits) as a float: the
// first value that no longer converts to size_t.
constexpr float kSizeLimit = static_cast<float>(SIZE_MAX / 2 + 1) * 2.0f;

// V rounded to float. Where float arithmetic is carried out in a wider
// format (the x87 unit of i386), a sum, product or conversion is rounded
// only when it is stored to memory; without this, tuning checks, growth
// decisions and bucket counts would differ from every other target's
// (16 entries got 19 buckets there, 23 elsewhere).
inline float rounded(float v) {
#if FLT_EVAL_METHOD != 0
  volatile float stored = v;
  return stored;
#else
  return v;
#endif
}

// ---- Default callbacks ----

// Pointers are at least 8-byte aligned as a rule; the rotation keeps the
// always-zero low bits from wasting buckets.
uint64_t rotated(const void *entry) {
  const uint64_t v = reinterpret_cast<uintptr_t>(entry);
  return v >> 3 | v << 61;
}

size_t raw_hasher(const void *entry, size_t n_buckets) {
  return portkit::hash_impl::remainder(rotated(entry), n_buckets);
}

constexpr hash_comparator raw_comparator = portkit::hash_impl::pointer_equal;

// ---- Bucket counts ----

// Trial division by odd divisors up to the square root. Exact, and the only
// test needed for the bucket counts a program really uses. In 32 bits (C is
// below 2^32 here), so that no target needs a helper for the division.
bool is_prime_by_division(uint32_t c) {
  uint32_t divisor = 3;
  uint64_t square = divisor * divisor;
  while (square < c && c % divisor != 0) {
    ++divisor;
    square += 4 * uint64_t{divisor};
    ++divisor;
  }
  return c % divisor != 0;
}

// Arithmetic modulo an odd M in Montgomery form (X stands for X * 2^64 mod
// M), which needs multiplications only: no 128-bit remainder, which would
// call the compiler's run-time library, and no 64-bit division, which does
// so on the 32-bit targets.
class montgomery {
public:
  explicit montgomery(uint64_t m) : m_(m) {
    // Newton's iteration for M^-1 mod 2^64: M is its own inverse mod 2^3,
    // and each step doubles the bits that are right.
    uint64_t inverse = m;
    for (int i = 0; i < 5; ++i) inverse *= 2 - m * inverse;
    minus_inverse_ = 0 - inverse;
  }

  // The form of X (below M): X doubled modulo M, 64 times.
  uint64_t to_form(uint64_t x) const {
    for (int i = 0; i < 64; ++i) {
      const bool carry = x >> 63;
      x <<= 1;
      if (carry || x >= m_) x -= m_;
    }
    return x;
  }

  // The form of A * B from the forms of A and B (both below M).
  uint64_t multiply(uint64_t a, uint64_t b) const {
    const uint64_t low = a * b, high = portkit::hash_impl::mul_high(a, b);
    // Adding k * M, with k chosen to clear the low half, and dividing by
    // 2^64; the sum's low half is 0, and carries exactly when LOW is not.
    const uint64_t k = low * minus_inverse_;
    const uint64_t kh = portkit::hash_impl::mul_high(k, m_);
    uint64_t t = high + kh;
    bool overflow = t < high;
    const uint64_t carry = low != 0;
    t += carry;
    overflow |= t < carry;
    // Below 2 * M: one subtraction brings it below M.
    return overflow || t >= m_ ? t - m_ : t;
  }

  uint64_t power(uint64_t base_form, uint64_t exp) const {
    uint64_t result = to_form(1);
    while (exp != 0) {
      if (exp & 1) result = multiply(result, base_form);
      base_form = multiply(base_form, base_form);
      exp >>= 1;
    }
    return result;
  }

private:
  uint64_t m_;
  uint64_t minus_inverse_;
};

// Miller-Rabin with the first twelve primes as witnesses, which decides
// every 64-bit odd number exactly. Gives the same answers as trial division;
// it only spares a huge candidate seconds of division before it is found
// too large to allocate. C is at least 2^32, above every witness.
bool is_prime_by_witnesses(uint64_t c) {
  constexpr uint64_t witnesses[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  uint64_t d = c - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    ++s;
  }
  const montgomery mod(c);
  const uint64_t one = mod.to_form(1), minus_one = c - one;
  for (uint64_t a : witnesses) {
    uint64_t x = mod.power(mod.to_form(a), d);
    if (x == one || x == minus_one) continue;
    bool composite = true;
    for (int r = 1; r < s && composite; ++r) {
      x = mod.multiply(x, x);
      composite = x != minus_one;
    }
    if (composite) return false;
  }
  return true;
}

} // namespace

// The bucket arithmetic is reachable by the unit tests.
namespace portkit::hash_impl {

size_t value_hasher(const void *entry, size_t n_buckets) {
  return static_cast<size_t>(reinterpret_cast<uintptr_t>(entry) % n_buckets);
}

bool pointer_equal(const void *a, const void *b) { return a == b; }

size_t first_word_hasher(const void *entry, size_t n_buckets) {
  return remainder(first_word_entries::key_of(entry), n_buckets);
}

bool first_word_equal(const void *a, const void *b) {
  return first_word_entries::key_of(a) == first_word_entries::key_of(b);
}

size_t default_index(const void *entry, size_t n_buckets) {
  return reduce(rotated(entry), n_buckets, reciprocal(n_buckets));
}

bool is_prime(uint64_t c) {
  return c <= UINT32_MAX ? is_prime_by_division(static_cast<uint32_t>(c))
                         : is_prime_by_witnesses(c);
}

namespace {

// The first prime at or above CANDIDATE, at least 11; SIZE_MAX when there
// is none below it.
size_t next_prime(size_t candidate) {
  if (candidate < 10) candidate = 10;
  candidate |= 1;
  while (candidate != SIZE_MAX && !is_prime(candidate)) candidate += 2;
  return candidate;
}

} // namespace

size_t compute_bucket_size(size_t candidate, const hash_tuning *tuning) {
  if (!tuning->size_is_bucket_count) {
    const float wanted = rounded(rounded(static_cast<float>(candidate)) / tuning->growth_threshold);
    // Also refuses the NaN or negative quotient of a spoiled tuning record
    // that hash_rehash was handed without a check.
    if (!(wanted >= 0.0f && wanted < kSizeLimit)) return 0;
    candidate = static_cast<size_t>(wanted);
  }
  candidate = next_prime(candidate);
  if (candidate == SIZE_MAX || candidate > kMaxBuckets) return 0;
  return candidate;
}

} // namespace portkit::hash_impl

namespace {

using portkit::hash_impl::compute_bucket_size;

// ---- The table as allocated (internal/hash-keyed.h) ----

using portkit::hash_impl::block_of;
using portkit::hash_impl::cell_block;
using portkit::hash_impl::cell_pool;
using portkit::hash_impl::table_block;

void set_reciprocal(hash_table *table) {
  table_block *b = block_of(table);
  b->reciprocal = portkit::hash_impl::reciprocal(table->n_buckets);
  b->reciprocal_of = table->n_buckets;
}

// ---- Tuning ----

bool tuning_valid(const hash_tuning *t) {
  constexpr float epsilon = 0.1f;
  if (t == &default_tuning) return true;
  return epsilon < t->growth_threshold && t->growth_threshold < 1 - epsilon &&
         rounded(1 + epsilon) < t->growth_factor && 0 <= t->shrink_threshold &&
         rounded(t->shrink_threshold + epsilon) < t->shrink_factor && t->shrink_factor <= 1 &&
         rounded(t->shrink_threshold + epsilon) < t->growth_threshold;
}

// Falls back to the defaults when the caller has spoiled the record since.
bool check_tuning(hash_table *table) {
  if (tuning_valid(table->tuning)) return true;
  table->tuning = &default_tuning;
  return false;
}

bool needs_growth(const hash_table *table) {
  return rounded(static_cast<float>(table->n_buckets_used)) >
         rounded(table->tuning->growth_threshold * rounded(static_cast<float>(table->n_buckets)));
}

bool needs_shrink(const hash_table *table) {
  return rounded(static_cast<float>(table->n_buckets_used)) <
         rounded(table->tuning->shrink_threshold * rounded(static_cast<float>(table->n_buckets)));
}

// The size candidate that makes compute_bucket_size scale the bucket count
// by FACTOR: in entry-count mode the division by the growth threshold there
// is cancelled here.
float scaled_candidate(const hash_table *table, float factor) {
  float candidate = rounded(rounded(static_cast<float>(table->n_buckets)) * factor);
  if (!table->tuning->size_is_bucket_count)
    candidate = rounded(candidate * table->tuning->growth_threshold);
  return candidate;
}

// ---- Cells ----

// The same index as TABLE->hasher(ENTRY, n_buckets).
size_t bucket_index(const hash_table *table, const void *entry) {
  namespace impl = portkit::hash_impl;
  const table_block *b = block_of(table);
  const size_t n = table->n_buckets;
  if (table->hasher == raw_hasher && b->reciprocal_of == n) [[likely]]
    return impl::reduce(rotated(entry), n, b->reciprocal);
  if (table->hasher == impl::value_hasher && b->reciprocal_of == n)
    return impl::reduce(reinterpret_cast<uintptr_t>(entry), n, b->reciprocal);
  if (table->hasher == impl::first_word_hasher && b->reciprocal_of == n)
    return impl::reduce(impl::first_word_entries::key_of(entry), n, b->reciprocal);
  return table->hasher(entry, n);
}

hash_entry *bucket_for(const hash_table *table, const void *entry) {
  const size_t n = bucket_index(table, entry);
  if (n >= table->n_buckets) abort();
  return table->bucket + n;
}

// A table of N buckets needs about N / 2 overflow cells (from 0.46 N just
// after growing to 0.81 N just before, with the default tuning and a fair
// hasher): a new block holds an eighth of the bucket count, so a table
// fills a few blocks between two growths and leaves at most an eighth of N
// cells unused. The bounds keep a small table's first block small and a
// block of a large one in the heap proper (below the size malloc maps on
// its own).
constexpr size_t kFewestCells = 8, kMostCells = 4096;

size_t block_capacity(const hash_table *table) {
  const size_t wanted = table->n_buckets / 8;
  return wanted < kFewestCells ? kFewestCells : wanted > kMostCells ? kMostCells : wanted;
}

// Null when memory is exhausted, the pool then as it was.
[[gnu::noinline]] hash_entry *cell_from_new_block(hash_table *table) {
  cell_pool &pool = block_of(table)->pool;
  const size_t capacity = block_capacity(table);
  auto *block =
      static_cast<cell_block *>(malloc(sizeof(cell_block) + capacity * sizeof(hash_entry)));
  if (block == nullptr) return nullptr;
  block->next = pool.blocks;
  block->capacity = capacity;
  pool.blocks = block;
  auto *cells = reinterpret_cast<hash_entry *>(block + 1);
  pool.unused = cells + 1;
  pool.unused_end = cells + capacity;
  return cells;
}

// A cell from the free list, or a fresh one; null when memory is exhausted.
// Its fields are the caller's to set.
hash_entry *take_cell(hash_table *table) {
  hash_entry *cell = table->free_cells;
  if (cell != nullptr) {
    table->free_cells = cell->next;
    return cell;
  }
  cell_pool &pool = block_of(table)->pool;
  if (pool.unused != pool.unused_end) return pool.unused++;
  return cell_from_new_block(table);
}

void release_cell(hash_table *table, hash_entry *cell) {
  cell->data = nullptr;
  cell->next = table->free_cells;
  table->free_cells = cell;
}

void free_blocks(cell_pool &pool) {
  for (cell_block *block = pool.blocks; block != nullptr;) {
    cell_block *next = block->next;
    free(block);
    block = next;
  }
  pool = {nullptr, nullptr, nullptr};
}

// The default comparator is only pointer equality, tested first anyway.
bool matches(const hash_table *table, const void *entry, const void *stored) {
  return entry == stored ||
         (table->comparator != raw_comparator && table->comparator(entry, stored));
}

// ---- Walks ----

// Calls VISIT(entry) for every entry in iteration order (buckets in array
// order, each chain from its bucket cell) until VISIT returns false. Returns
// whether the walk reached the end.
template <class Visit> bool walk_entries(const hash_table *table, Visit visit) {
  for (const hash_entry *bucket = table->bucket; bucket < table->bucket_end; ++bucket) {
    if (bucket->data == nullptr) continue;
    for (const hash_entry *cursor = bucket; cursor != nullptr; cursor = cursor->next)
      if (!visit(cursor->data)) return false;
  }
  return true;
}

// The number of entries in the chain of a used BUCKET.
size_t chain_length(const hash_entry *bucket) {
  size_t length = 0;
  for (const hash_entry *cursor = bucket; cursor != nullptr; cursor = cursor->next) ++length;
  return length;
}

// ---- Find ----

// How a search finds an entry's bucket and tells a match. The general way
// serves any hasher and comparator; the default way is what the general
// way amounts to with the default callbacks, without the calls: the same
// index, and a match is pointer equality alone.
struct general_keys {
  static hash_entry *bucket(const hash_table *table, const void *entry) {
    return bucket_for(table, entry);
  }
  static bool match(const hash_table *table, const void *entry, const void *stored) {
    return matches(table, entry, stored);
  }
};

struct default_keys {
  // Below N_BUCKETS by construction, so no range test.
  static hash_entry *bucket(const hash_table *table, const void *entry) {
    const table_block *b = block_of(table);
    const size_t n = table->n_buckets;
    if (b->reciprocal_of == n) [[likely]]
      return table->bucket + portkit::hash_impl::reduce(rotated(entry), n, b->reciprocal);
    return table->bucket + portkit::hash_impl::remainder(rotated(entry), n);
  }
  static bool match(const hash_table *, const void *entry, const void *stored) {
    return entry == stored;
  }
};

bool has_default_callbacks(const hash_table *table) {
  return table->hasher == raw_hasher && table->comparator == raw_comparator;
}

// What find_entry does with the entry it finds.
enum class on_found { keep, unlink };

// The stored entry equal to ENTRY, or null; *BUCKET_HEAD is ENTRY's bucket
// in every case. With on_found::unlink, a found entry is also unlinked: an
// overflow cell goes to the free list, and when the bucket cell itself held
// the entry, the first overflow cell moves up into it.
template <class Keys>
void *find_entry(hash_table *table, const void *entry, hash_entry **bucket_head, on_found mode) {
  hash_entry *bucket = Keys::bucket(table, entry);
  *bucket_head = bucket;
  if (bucket->data == nullptr) return nullptr;

  if (Keys::match(table, entry, bucket->data)) {
    void *found = bucket->data;
    if (mode == on_found::unlink) {
      if (hash_entry *next = bucket->next) {
        *bucket = *next;
        release_cell(table, next);
      } else {
        bucket->data = nullptr;
      }
    }
    return found;
  }

  for (hash_entry *cursor = bucket; cursor->next != nullptr; cursor = cursor->next) {
    hash_entry *cell = cursor->next;
    if (Keys::match(table, entry, cell->data)) {
      void *found = cell->data;
      if (mode == on_found::unlink) {
        cursor->next = cell->next;
        release_cell(table, cell);
      }
      return found;
    }
  }
  return nullptr;
}

// The general search out of line, so that the default one, inlined into
// its callers, saves no registers for a call it never makes.
[[gnu::noinline]] void *find_entry_general(hash_table *table, const void *entry,
                                           hash_entry **bucket_head, on_found mode) {
  return find_entry<general_keys>(table, entry, bucket_head, mode);
}

inline void *find_entry(hash_table *table, const void *entry, hash_entry **bucket_head,
                        on_found mode) {
  if (has_default_callbacks(table)) [[likely]]
    return find_entry<default_keys>(table, entry, bucket_head, mode);
  return find_entry_general(table, entry, bucket_head, mode);
}

template <class Keys> void *lookup(const hash_table *table, const void *entry) {
  const hash_entry *bucket = Keys::bucket(table, entry);
  if (bucket->data == nullptr) return nullptr;
  for (const hash_entry *cursor = bucket; cursor != nullptr; cursor = cursor->next)
    if (Keys::match(table, entry, cursor->data)) return cursor->data;
  return nullptr;
}

// A cell that ends every chain, for the lookup below: holds no entry.
constexpr hash_entry kChainEnd = {nullptr, nullptr};

// The lookup with the default callbacks. Which cell of a chain holds the
// entry is as good as random, so the test of the bucket cell mispredicts
// often, and a walk that loaded the next cell only after it would start
// that load (a miss in a large table) only once the test was undone. So
// the first overflow cell's entry is loaded before the bucket cell's is
// tested, from the end cell where there is none (a volatile read, which the
// compiler may not move after the test).
void *lookup_default(const hash_table *table, const void *entry) {
  const hash_entry *bucket = default_keys::bucket(table, entry);
  void *const first = bucket->data;
  if (first == nullptr) return nullptr;
  const hash_entry *const next = bucket->next;
  const hash_entry *const second = next != nullptr ? next : &kChainEnd;
  void *const second_data = *static_cast<void *const volatile *>(&second->data);
  if (first == entry) return first;
  if (second_data == entry) return second_data;
  for (const hash_entry *cursor = second->next; cursor != nullptr; cursor = cursor->next)
    if (cursor->data == entry) return cursor->data;
  return nullptr;
}

[[gnu::noinline]] void *lookup_general(const hash_table *table, const void *entry) {
  return lookup<general_keys>(table, entry);
}

// ---- Transfer ----

// What a transfer moves: only the overflow cells (which needs no memory), or
// every entry.
enum class moving { overflow_cells, all_entries };

// Whether the destination bucket of a move is in use is as good as random,
// and a rehash makes a move per entry: a branch on it would be mispredicted
// every other move. So both moves below, with kSelect (the tables above
// kSelectFrom buckets), read everything either outcome needs and then
// write both outcomes' values through pick, a selection by mask, which
// compilers keep as arithmetic (a plain ?: they may turn back into the
// branch).
template <class T> inline T *pick(bool c, T *a, T *b) {
  const uintptr_t mask = 0 - static_cast<uintptr_t>(c);
  return reinterpret_cast<T *>((reinterpret_cast<uintptr_t>(a) & mask) |
                               (reinterpret_cast<uintptr_t>(b) & ~mask));
}

// What a transfer changes in the two tables' records besides the cells,
// kept in locals while it runs: the records' free list and counts would
// otherwise be stored and loaded again at every move (a store through a
// cell's next may be a store to DST's free_cells, as far as the compiler
// knows), a chain of store-to-load forwarding through the whole rehash.
// The cells themselves are the same.
struct move_state {
  hash_entry *free_cells; // DST's
  size_t dst_used, src_used;

  move_state(const hash_table *dst, const hash_table *src)
      : free_cells(dst->free_cells), dst_used(dst->n_buckets_used), src_used(src->n_buckets_used) {}
  void store(hash_table *dst, hash_table *src) const {
    dst->free_cells = free_cells;
    dst->n_buckets_used = dst_used;
    src->n_buckets_used = src_used;
  }
};

// Moves an overflow cell into TARGET: it joins the chain when the bucket is
// in use; otherwise its entry fills the bucket cell and the cell goes free.
template <bool kSelect> inline void move_cell(move_state &m, hash_entry *cell, hash_entry *target) {
  if (!kSelect) {
    if (target->data != nullptr) {
      cell->next = target->next;
      target->next = cell;
    } else {
      target->data = cell->data;
      ++m.dst_used;
      cell->data = nullptr;
      cell->next = m.free_cells;
      m.free_cells = cell;
    }
    return;
  }
  void *const entry = cell->data;
  void *const target_data = target->data;
  hash_entry *const target_next = target->next; // null when the bucket is empty
  hash_entry *const free_head = m.free_cells;
  const bool used = target_data != nullptr;
  target->data = pick(used, target_data, entry);
  target->next = pick(used, cell, target_next);
  cell->data = pick<void>(used, entry, nullptr);
  cell->next = pick(used, target_next, free_head);
  m.free_cells = pick(used, free_head, cell);
  m.dst_used += !used;
}

// Moves the entry of the source bucket cell BUCKET, if it holds one, into
// TARGET, which takes a cell when it is in use; false when none can be had.
// The cell is the head of the free list, taken only when it is needed; with
// the list empty, the general way, which may allocate. An empty BUCKET
// changes nothing, also without a branch on it.
template <bool kSelect>
inline bool move_bucket_entry(move_state &m, hash_table *dst, hash_entry *bucket,
                              hash_entry *target) {
  void *const entry = bucket->data;
  hash_entry *const cell = m.free_cells;
  if (kSelect && cell != nullptr) [[likely]] {
    void *const target_data = target->data;
    hash_entry *const target_next = target->next;
    hash_entry *const cell_next = cell->next;
    const bool has = entry != nullptr, used = target_data != nullptr, link = used & has;
    target->data = pick(used, target_data, entry);
    target->next = pick(link, cell, target_next);
    cell->data = pick<void>(link, entry, nullptr);
    cell->next = pick(link, target_next, cell_next);
    m.free_cells = pick(link, cell_next, cell);
    m.dst_used += !used & has;
    m.src_used -= has;
  } else if (entry == nullptr) {
    return true;
  } else {
    if (target->data != nullptr) {
      hash_entry *fresh;
      if (cell != nullptr) {
        fresh = cell;
        m.free_cells = cell->next;
      } else {
        // The pool's blocks, which only take_cell reads, once the free
        // list (the local one) is empty.
        dst->free_cells = nullptr;
        fresh = take_cell(dst);
        if (fresh == nullptr) return false;
      }
      fresh->data = entry;
      fresh->next = target->next;
      target->next = fresh;
    } else {
      target->data = entry;
      ++m.dst_used;
    }
    --m.src_used;
  }
  bucket->data = nullptr;
  return true;
}

// Moves the entries of SRC into DST, bucket by bucket. With
// moving::overflow_cells only the overflow cells move, which needs no
// memory: a cell either joins a chain of DST or, when its entry lands in an
// empty bucket cell, goes to DST's free list. With moving::all_entries the
// bucket cells' entries move too, and one that lands in a bucket in use
// needs a cell; false when none can be had, with SRC and DST together still
// holding every entry.
//
// A rehash of a table larger than the cache would wait on a miss at every
// step: on the destination bucket, on an overflow cell (they lie anywhere
// in the heap) and, for a hasher that reads it, on the entry. So the walk
// fetches ahead: the first overflow cell and the entry of the bucket
// kFetchAhead further on, and the destination of the bucket cell's entry
// kTargetAhead further on, which it keeps until it gets there. Moving
// changes only the cell moved and DST, so what was read ahead stays true.
//
// Whether a source bucket is in use is as good as random too. A target
// function that reads no entry (READS_ENTRIES false: the two hashers that
// take the entry's value) is given empty buckets' null as well, and the
// walk neither skips them nor tests them before fetching ahead; the moves
// leave an empty bucket as it is. Prefetching null fetches nothing.
template <bool kReadsEntries, bool kSelect, class TargetOf>
bool transfer_with(hash_table *dst, hash_table *src, moving what, TargetOf target_of) {
  constexpr size_t kTargetAhead = 8, kFetchAhead = 24;
  hash_entry *const buckets = src->bucket;
  const size_t n = src->n_buckets;
  const bool all = what == moving::all_entries;
  // The destination of bucket i's entry is targets[i % kRing], room for
  // those aimed at and not yet reached.
  constexpr size_t kRing = 2 * kTargetAhead;
  hash_entry *targets[kRing];
  const auto aim = [&](size_t i) {
    if (i >= n) return;
    void *const data = buckets[i].data;
    if (kReadsEntries && data == nullptr) return;
    hash_entry *target = target_of(data);
    __builtin_prefetch(target, 1);
    targets[i % kRing] = target;
  };
  if (all)
    for (size_t i = 0; i < kTargetAhead; ++i) aim(i);

  move_state m(dst, src);
  for (size_t i = 0; i < n; ++i) {
    if (i + kFetchAhead < n) {
      const hash_entry &ahead = buckets[i + kFetchAhead];
      __builtin_prefetch(ahead.next);
      if (kReadsEntries && ahead.data != nullptr) __builtin_prefetch(ahead.data);
    }
    if (all) aim(i + kTargetAhead);
    hash_entry *bucket = buckets + i;
    if ((kReadsEntries || !kSelect) && bucket->data == nullptr) continue;
    for (hash_entry *cell = bucket->next; cell != nullptr;) {
      hash_entry *next = cell->next;
      move_cell<kSelect>(m, cell, target_of(cell->data));
      cell = next;
    }
    bucket->next = nullptr; // its overflow cells are gone
    if (all && !move_bucket_entry<kSelect>(m, dst, bucket, targets[i % kRing])) {
      m.store(dst, src);
      return false;
    }
  }
  m.store(dst, src);
  return true;
}

// Which moves: while a table is small enough for the first-level cache a
// mispredicted branch costs little, and the selections, whose every move
// waits for the stores of the one before, cost more; from kSelectFrom
// source buckets on, the selections.
constexpr size_t kSelectFrom = 2048;

template <bool kReadsEntries, class TargetOf>
bool transfer_sized(hash_table *dst, hash_table *src, moving what, TargetOf target_of) {
  if (src->n_buckets < kSelectFrom)
    return transfer_with<kReadsEntries, false>(dst, src, what, target_of);
  return transfer_with<kReadsEntries, true>(dst, src, what, target_of);
}

// The destination bucket comes from the hasher itself, or for the three the
// table knows, computed in place.
bool transfer_entries(hash_table *dst, hash_table *src, moving what) {
  namespace impl = portkit::hash_impl;
  const table_block *b = block_of(dst);
  const size_t n = dst->n_buckets;
  if (b->reciprocal_of == n && dst->hasher == raw_hasher) {
    return transfer_sized<false>(dst, src, what, [dst, n, r = b->reciprocal](const void *e) {
      return dst->bucket + impl::reduce(rotated(e), n, r);
    });
  }
  if (b->reciprocal_of == n && dst->hasher == impl::value_hasher) {
    return transfer_sized<false>(dst, src, what, [dst, n, r = b->reciprocal](const void *e) {
      return dst->bucket + impl::reduce(reinterpret_cast<uintptr_t>(e), n, r);
    });
  }
  if (b->reciprocal_of == n && dst->hasher == impl::first_word_hasher) {
    return transfer_sized<true>(dst, src, what, [dst, n, r = b->reciprocal](const void *e) {
      return dst->bucket + impl::reduce(impl::first_word_entries::key_of(e), n, r);
    });
  }
  return transfer_sized<true>(dst, src, what, [dst](const void *e) { return bucket_for(dst, e); });
}

// Zero-filled, overflow-checked: a count just below the bucket limit would
// wrap a plain multiplication by the cell size.
hash_entry *new_bucket_array(size_t n_buckets) {
  return static_cast<hash_entry *>(calloc(n_buckets, sizeof(hash_entry)));
}

// After a failed shrink: gives back the memory of the cells when none is
// in use. Cells share blocks, so while one is in a chain the others stay
// with it, on the free list, for the insertions to come.
void drop_free_cells(hash_table *table) {
  if (table->n_entries != table->n_buckets_used) return;
  free_blocks(block_of(table)->pool);
  table->free_cells = nullptr;
}

// How much of the chains' invariants broken_chains checks.
enum class chain_check { counts, every_rule };

// Walks every chain and compares what it counts with n_buckets_used and
// n_entries; with chain_check::every_rule also checks the rules of a chain
// (an empty bucket's null next, an entry in every cell, each entry in its
// hasher's bucket, no two equal). The first rule found broken, or null.
const char *broken_chains(const hash_table *table, chain_check check) {
  const bool every_rule = check == chain_check::every_rule;
  size_t used = 0, entries = 0;
  for (const hash_entry *bucket = table->bucket; bucket < table->bucket_end; ++bucket) {
    if (bucket->data == nullptr) {
      if (every_rule && bucket->next != nullptr) return "an empty bucket has a null next";
      continue;
    }
    ++used;
    const auto index = static_cast<size_t>(bucket - table->bucket);
    for (const hash_entry *cell = bucket; cell != nullptr; cell = cell->next) {
      ++entries;
      if (!every_rule) continue;
      if (cell->data == nullptr) return "an overflow cell holds an entry";
      if (table->hasher(cell->data, table->n_buckets) != index)
        return "an entry lies in its hasher's bucket";
      for (const hash_entry *later = cell->next; later != nullptr; later = later->next)
        if (later->data == cell->data || table->comparator(cell->data, later->data))
          return "no two entries of a chain are equal";
    }
  }
  if (used != table->n_buckets_used) return "n_buckets_used counts the buckets in use";
  if (entries != table->n_entries) return "n_entries counts the entries";
  return nullptr;
}

} // namespace

// ---- The invariants ----

const char *portkit::hash_impl::broken_invariant(const hash_table *table) {
  const size_t n = table->n_buckets;
  if (n < 11 || n > kMaxBuckets || !is_prime(n)) return "n_buckets is a prime from 11 up";
  if (table->bucket_end != table->bucket + n) return "bucket_end is bucket + n_buckets";
  if (table->tuning == nullptr) return "tuning is not null";
  const table_block *block = block_of(table);
  if (block->reciprocal_of != n || block->reciprocal != reciprocal(n))
    return "the index reciprocal is current";

  if (const char *broken = broken_chains(table, chain_check::every_rule)) return broken;
  // A cell both free and in a chain would hold null and an entry at once,
  // unless it were a bucket cell.
  for (const hash_entry *cell = table->free_cells; cell != nullptr; cell = cell->next) {
    if (cell->data != nullptr) return "a free cell holds null";
    if (cell >= table->bucket && cell < table->bucket_end) return "a free cell is in no chain";
  }

  const cell_pool &pool = block->pool;
  const auto handed_out = [&pool](const hash_entry *cell) {
    for (const cell_block *b = pool.blocks; b != nullptr; b = b->next) {
      const auto *first = reinterpret_cast<const hash_entry *>(b + 1);
      const hash_entry *end = b == pool.blocks ? pool.unused : first + b->capacity;
      if (cell >= first && cell < end) return true;
    }
    return false;
  };
  if (pool.blocks != nullptr) {
    const auto *newest = reinterpret_cast<const hash_entry *>(pool.blocks + 1);
    if (pool.unused < newest || pool.unused > pool.unused_end ||
        pool.unused_end != newest + pool.blocks->capacity)
      return "every cell lies in a block of the pool";
  } else if (pool.unused != nullptr || pool.unused_end != nullptr) {
    return "every cell lies in a block of the pool";
  }
  for (const hash_entry *bucket = table->bucket; bucket < table->bucket_end; ++bucket)
    for (const hash_entry *cell = bucket->next; cell != nullptr; cell = cell->next)
      if (!handed_out(cell)) return "every cell lies in a block of the pool";
  for (const hash_entry *cell = table->free_cells; cell != nullptr; cell = cell->next)
    if (!handed_out(cell)) return "every cell lies in a block of the pool";
  return nullptr;
}

// ---- Creation, destruction, tuning ----

void hash_reset_tuning(hash_tuning *tuning) { *tuning = default_tuning; }

hash_table *hash_initialize(size_t candidate, const hash_tuning *tuning, hash_hasher hasher,
                            hash_comparator comparator, hash_data_freer entry_release) {
  auto *block = static_cast<table_block *>(malloc(sizeof(table_block)));
  if (block == nullptr) return nullptr;
  hash_table *table = &block->table;

  table->tuning = tuning != nullptr ? tuning : &default_tuning;
  if (!check_tuning(table)) {
    free(block);
    errno = EINVAL;
    return nullptr;
  }

  table->n_buckets = compute_bucket_size(candidate, table->tuning);
  if (table->n_buckets == 0) {
    free(block);
    errno = ENOMEM;
    return nullptr;
  }

  table->bucket = new_bucket_array(table->n_buckets);
  if (table->bucket == nullptr) {
    free(block);
    errno = ENOMEM;
    return nullptr;
  }

  table->bucket_end = table->bucket + table->n_buckets;
  set_reciprocal(table);
  table->n_buckets_used = 0;
  table->n_entries = 0;
  table->hasher = hasher != nullptr ? hasher : raw_hasher;
  table->comparator = comparator != nullptr ? comparator : raw_comparator;
  table->entry_release = entry_release;
  table->free_cells = nullptr;
  block->pool = {nullptr, nullptr, nullptr};
  return table;
}

void hash_clear(hash_table *table) {
  for (hash_entry *bucket = table->bucket; bucket < table->bucket_end; ++bucket) {
    if (bucket->data == nullptr) continue;
    for (hash_entry *cursor = bucket->next; cursor != nullptr;) {
      hash_entry *next = cursor->next;
      if (table->entry_release != nullptr) table->entry_release(cursor->data);
      release_cell(table, cursor);
      cursor = next;
    }
    if (table->entry_release != nullptr) table->entry_release(bucket->data);
    bucket->data = nullptr;
    bucket->next = nullptr;
  }
  table->n_buckets_used = 0;
  table->n_entries = 0;
}

void hash_free(hash_table *table) {
  if (table->entry_release != nullptr && table->n_entries != 0) {
    walk_entries(table, [table](void *data) {
      table->entry_release(data);
      return true;
    });
  }
  free_blocks(block_of(table)->pool);
  free(table->bucket);
  free(block_of(table));
}

// ---- Lookup and change ----

void *hash_lookup(const hash_table *table, const void *entry) {
  if (has_default_callbacks(table)) [[likely]]
    return lookup_default(table, entry);
  return lookup_general(table, entry);
}

namespace {

// Growth before ENTRY, absent, is stored, once the counts call for it:
// rechecks the tuning, then rehashes and finds ENTRY's bucket in the new
// array. False (errno ENOMEM) when the table could not grow, the table as
// it was.
[[gnu::noinline]] bool grow_for(hash_table *table, const void *entry, hash_entry **bucket) {
  check_tuning(table);
  if (!needs_growth(table)) return true;
  const float candidate = scaled_candidate(table, table->tuning->growth_factor);
  if (!(candidate < kSizeLimit)) {
    errno = ENOMEM;
    return false;
  }
  if (!hash_rehash(table, static_cast<size_t>(candidate))) return false;
  if (find_entry(table, entry, bucket, on_found::keep) != nullptr) abort();
  return true;
}

// The second half of an insertion: ENTRY is absent and BUCKET is its
// bucket. 1, or -1 with the table unchanged.
inline int store_absent(hash_table *table, const void *entry, hash_entry *bucket) {
  // Decided on the counts before this entry is added.
  if (needs_growth(table) && !grow_for(table, entry, &bucket)) return -1;

  void *data = const_cast<void *>(entry);
  if (bucket->data == nullptr) {
    bucket->data = data;
    ++table->n_entries;
    ++table->n_buckets_used;
    return 1;
  }

  hash_entry *cell = take_cell(table);
  if (cell == nullptr) return -1;
  cell->data = data;
  cell->next = bucket->next;
  bucket->next = cell;
  ++table->n_entries;
  return 1;
}

} // namespace

int hash_insert_if_absent(hash_table *table, const void *entry, const void **matched_ent) {
  if (entry == nullptr) abort();

  hash_entry *bucket;
  if (void *found = find_entry(table, entry, &bucket, on_found::keep)) {
    if (matched_ent != nullptr) *matched_ent = found;
    return 0;
  }
  return store_absent(table, entry, bucket);
}

void *portkit::hash_impl::find_any(const hash_table *table, const void *entry,
                                   hash_entry **bucket) {
  return find_entry(const_cast<hash_table *>(table), entry, bucket, on_found::keep);
}

int portkit::hash_impl::insert_absent(hash_table *table, const void *entry, hash_entry *bucket) {
  return store_absent(table, entry, bucket);
}

int hash_insert0(hash_table *table, const void *entry, const void **matched_ent) {
  return hash_insert_if_absent(table, entry, matched_ent);
}

void *hash_insert(hash_table *table, const void *entry) {
  const void *matched = nullptr;
  switch (hash_insert_if_absent(table, entry, &matched)) {
  case -1: return nullptr;
  case 0: return const_cast<void *>(matched);
  default: return const_cast<void *>(entry);
  }
}

void *hash_delete(hash_table *table, const void *entry) {
  hash_entry *bucket;
  void *data = find_entry(table, entry, &bucket, on_found::unlink);
  if (data == nullptr) return nullptr;

  --table->n_entries;
  if (bucket->data != nullptr) return data;

  --table->n_buckets_used;
  if (needs_shrink(table)) {
    check_tuning(table);
    if (needs_shrink(table)) {
      const float candidate = scaled_candidate(table, table->tuning->shrink_factor);
      if (!hash_rehash(table, static_cast<size_t>(candidate))) drop_free_cells(table);
    }
  }
  return data;
}

bool hash_rehash(hash_table *table, size_t candidate) {
  const size_t new_size = compute_bucket_size(candidate, table->tuning);
  if (new_size == 0) {
    errno = ENOMEM;
    return false;
  }
  if (new_size == table->n_buckets) return true;

  hash_entry *new_bucket = new_bucket_array(new_size);
  if (new_bucket == nullptr) return false;

  table_block staging_block;
  hash_table &staging = staging_block.table;
  staging = *table;
  staging.bucket = new_bucket;
  staging.bucket_end = new_bucket + new_size;
  staging.n_buckets = new_size;
  staging.n_buckets_used = 0;
  staging.n_entries = 0;
  set_reciprocal(&staging);
  // The staging record borrows the pool, and gives it back whatever
  // happens: blocks made during the move are the table's.
  cell_pool &pool = block_of(table)->pool;
  staging_block.pool = pool;
  const bool moved = transfer_entries(&staging, table, moving::all_entries);
  pool = staging_block.pool;

  if (moved) {
    free(table->bucket);
    table->bucket = staging.bucket;
    table->bucket_end = staging.bucket_end;
    table->n_buckets = staging.n_buckets;
    set_reciprocal(table);
    table->n_buckets_used = staging.n_buckets_used;
    table->free_cells = staging.free_cells;
    return true;
  }

  // A cell could not be had. Move everything back: first the overflow cells
  // (which frees cells), then the bucket cells, which the freed cells cover,
  // so neither move can run out of memory.
  const portkit::errno_saver keep;
  table->free_cells = staging.free_cells;
  if (!transfer_entries(table, &staging, moving::overflow_cells) ||
      !transfer_entries(table, &staging, moving::all_entries))
    abort();
  free(new_bucket);
  return false;
}

// ---- Inspection and iteration ----

size_t hash_get_n_buckets(const hash_table *table) { return table->n_buckets; }

size_t hash_get_n_buckets_used(const hash_table *table) { return table->n_buckets_used; }

size_t hash_get_n_entries(const hash_table *table) { return table->n_entries; }

size_t hash_get_max_bucket_length(const hash_table *table) {
  size_t max_length = 0;
  for (const hash_entry *bucket = table->bucket; bucket < table->bucket_end; ++bucket) {
    if (bucket->data == nullptr) continue;
    const size_t length = chain_length(bucket);
    if (length > max_length) max_length = length;
  }
  return max_length;
}

bool hash_table_ok(const hash_table *table) {
  return broken_chains(table, chain_check::counts) == nullptr;
}

void hash_print_statistics(const hash_table *table, FILE *stream) {
  const size_t max_length = hash_get_max_bucket_length(table);
  fprintf(stream, "# entries:         %lu\n", static_cast<unsigned long>(table->n_entries));
  fprintf(stream, "# buckets:         %lu\n", static_cast<unsigned long>(table->n_buckets));
  fprintf(stream, "# buckets used:    %lu (%.2f%%)\n",
          static_cast<unsigned long>(table->n_buckets_used),
          100.0 * static_cast<double>(table->n_buckets_used) /
              static_cast<double>(table->n_buckets));
  fprintf(stream, "max bucket length: %lu\n", static_cast<unsigned long>(max_length));
}

void *hash_get_first(const hash_table *table) {
  if (table->n_entries == 0) return nullptr;
  for (const hash_entry *bucket = table->bucket; bucket < table->bucket_end; ++bucket)
    if (bucket->data != nullptr) return bucket->data;
  abort(); // entries counted but none stored
}

void *hash_get_next(const hash_table *table, const void *entry) {
  const hash_entry *bucket = bucket_for(table, entry);
  for (const hash_entry *cursor = bucket; cursor != nullptr; cursor = cursor->next) {
    if (cursor->data == entry) {
      if (cursor->next != nullptr) return cursor->next->data;
      break;
    }
  }
  while (++bucket < table->bucket_end)
    if (bucket->data != nullptr) return bucket->data;
  return nullptr;
}

size_t hash_get_entries(const hash_table *table, void **buffer, size_t buffer_size) {
  size_t counter = 0;
  walk_entries(table, [&](void *data) {
    if (counter >= buffer_size) return false;
    buffer[counter++] = data;
    return true;
  });
  return counter;
}

size_t hash_do_for_each(const hash_table *table, hash_processor processor, void *processor_data) {
  size_t counter = 0;
  walk_entries(table, [&](void *data) {
    if (!processor(data, processor_data)) return false;
    ++counter;
    return true;
  });
  return counter;
}

size_t hash_string(const char *string, size_t n_buckets) {
  namespace impl = portkit::hash_impl;
  const auto *p = reinterpret_cast<const unsigned char *>(string);
  // Reducing after every byte costs a reduction per byte. Reducing only
  // when the next step could overflow gives the same value (the reduction
  // is a ring homomorphism) as long as a reduced value can never overflow
  // either, that is, for bucket counts up to the limit below.
  constexpr uint64_t limit = (UINT64_MAX - 255) / 31;
  uint64_t value = 0;
#if SIZE_MAX > UINT32_MAX
  // Above the limit (and so above what the reciprocal serves, 2^63), a
  // division per byte.
  if (n_buckets > limit) {
    for (; *p != 0; ++p) value = (value * 31 + *p) % n_buckets;
    return static_cast<size_t>(value);
  }
#endif
  const uint64_t r = impl::reciprocal(n_buckets);
  for (; *p != 0; ++p) {
    if (value > limit) value = impl::reduce(value, n_buckets, r);
    value = value * 31 + *p;
  }
  return impl::reduce(value, n_buckets, r);
}
