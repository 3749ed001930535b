#include <portkit/internal/hash/hash-buckets.h>
#include <portkit/internal/hash/hash-keyed.h>
#include <portkit/hash.h>

#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/alloc-fail.h"
#include "support/emulator.h"

// The bucket-array overflow test asks for absurd sizes; under the address
// and the thread sanitizer that must come back as a null pointer, as from
// the C library.
extern "C" __attribute__((used)) const char *__asan_default_options() {
  // The sanitizer runtime calls this function by name when the process starts; no code here does,
  // which is why it carries the used attribute and C linkage. The same holds for the thread
  // sanitizer's hook below.
  return "allocator_may_return_null=1";
}
extern "C" __attribute__((used)) const char *__tsan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

using portkit::hash_impl::compute_bucket_size;

// Lets a unique_ptr end a table's life with hash_free, which also runs the table's release
// callback on the entries still stored. A test that counts releases can therefore trigger them by
// resetting the pointer.
struct table_deleter {
  void operator()(hash_table *t) const { hash_free(t); }
};
using table_ptr = std::unique_ptr<hash_table, table_deleter>;

// Entries that are plain numbers: the table never dereferences them, and the
// default comparator (pointer equality) is value equality.
void *V(uintptr_t v) { return reinterpret_cast<void *>(v); }
// The inverse of V, so that entries can be sorted, hashed and compared as numbers.
uintptr_t U(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Every change made to a table in this file goes through these: the call,
// then the table's invariants, whatever the call returned (a failed
// allocation included). errno is left as the call set it.
namespace checked {

// The check and the failure report may themselves change errno, while callers go on to test for
// ENOMEM or EINVAL. Saving it first and restoring it last keeps the value that the table call
// left.
void expect_sound(const hash_table *t) {
  const int saved = errno;
  if (const char *broken = portkit::hash_impl::broken_invariant(t))
    ADD_FAILURE() << "broken invariant: " << broken;
  errno = saved;
}

// Runs the change, checks the table, then hands back what the change returned. The result is held
// in a variable so the check can come between the two; a call returning void has nothing to hold,
// so hash_clear below does the two steps by itself.
template <class Op> auto then_check(hash_table *t, Op op) {
  auto result = op();
  expect_sound(t);
  return result;
}

hash_table *hash_initialize(size_t candidate, const hash_tuning *tuning, hash_hasher hasher,
                            hash_comparator comparator, hash_data_freer release) {
  // The leading :: is needed here and in the wrappers below: inside this namespace the plain name
  // finds the wrapper first, which would then call itself without end. A null result means
  // creation failed and leaves no table to check.
  hash_table *t = ::hash_initialize(candidate, tuning, hasher, comparator, release);
  if (t != nullptr) expect_sound(t);
  return t;
}
int hash_insert_if_absent(hash_table *t, const void *e, const void **matched) {
  return then_check(t, [&] { return ::hash_insert_if_absent(t, e, matched); });
}
int hash_insert0(hash_table *t, const void *e, const void **matched) {
  return then_check(t, [&] { return ::hash_insert0(t, e, matched); });
}
void *hash_insert(hash_table *t, const void *e) {
  return then_check(t, [&] { return ::hash_insert(t, e); });
}
void *hash_delete(hash_table *t, const void *e) {
  return then_check(t, [&] { return ::hash_delete(t, e); });
}
bool hash_rehash(hash_table *t, size_t candidate) {
  return then_check(t, [&] { return ::hash_rehash(t, candidate); });
}
void hash_clear(hash_table *t) {
  ::hash_clear(t);
  expect_sound(t);
}

} // namespace checked

// Puts V(v) into bucket v % n_buckets, so a test can choose its collisions: with 13 buckets 1, 14
// and 27 share bucket 1, while consecutive small numbers get a bucket each.
size_t value_hasher(const void *entry, size_t n_buckets) { return U(entry) % n_buckets; }
size_t bucket_zero(const void *, size_t) { return 0; }

// The null comparator selects pointer equality, and the null release callback means nothing is
// freed, as the entries are numbers and not memory. The table keeps the pointer to the tuning
// record rather than a copy, so a record passed here has to stay alive while the table uses it.
table_ptr value_table(size_t candidate, const hash_tuning *tuning = nullptr,
                      hash_hasher hasher = value_hasher) {
  return table_ptr(checked::hash_initialize(candidate, tuning, hasher, nullptr, nullptr));
}

std::vector<uintptr_t> sorted_entries(const hash_table *t) {
  // One slot more than the counter claims: if the table held an extra entry that n_entries missed,
  // it would be copied as well and show up in the comparison. The resize then trims the buffer to
  // the number really copied.
  std::vector<void *> buf(hash_get_n_entries(t) + 1);
  buf.resize(hash_get_entries(t, buf.data(), buf.size()));
  std::vector<uintptr_t> out;
  for (void *p : buf) out.push_back(U(p));
  std::sort(out.begin(), out.end());
  return out;
}

// Counts the overflow cells kept for reuse. Bucket cells belong to the bucket array and do not
// appear here, so emptying a chain of three entries leaves two cells on this list.
size_t free_list_length(const hash_table *t) {
  size_t n = 0;
  for (const hash_entry *c = t->free_cells; c != nullptr; c = c->next) ++n;
  return n;
}

// Starts from the defaults and only changes how a candidate is read: as the bucket count itself,
// not as a number of entries to be divided by the growth threshold. Callers store the returned
// record in a variable of their own, since tables refer to it by address.
hash_tuning bucket_count_tuning() {
  hash_tuning t;
  hash_reset_tuning(&t);
  t.size_is_bucket_count = true;
  return t;
}

// ---- Bucket counts ----

// 16 and 48 entries: their quotients by 0.8f lie just below 20 and 60
// unless rounded to float, which would pick the primes 19 and 59.
TEST(HashBuckets, CandidateToSize) {
  const hash_tuning by_buckets = bucket_count_tuning();
  struct Case {
    size_t candidate;
    bool bucket_mode;
    size_t buckets;
  } cases[] = {
      {0, false, 11},  {1, false, 11},   {9, false, 11},     {10, false, 13},     {11, false, 13},
      {12, false, 17}, {13, false, 17},  {100, false, 127},  {1021, false, 1277}, {0, true, 11},
      {12, true, 13},  {100, true, 101}, {1277, true, 1277}, {16, false, 23},     {48, false, 61},
  };
  for (const Case &c : cases) {
    table_ptr t = value_table(c.candidate, c.bucket_mode ? &by_buckets : nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(hash_get_n_buckets(t.get()), c.buckets)
        << "candidate " << c.candidate << (c.bucket_mode ? " (buckets)" : " (entries)");
  }
}

// The largest bucket count handed out, itself prime: 2^61 - 1 where size_t
// has 64 bits, else the largest prime that size_t holds.
constexpr size_t kLargestBuckets = SIZE_MAX > UINT32_MAX
                                       ? static_cast<size_t>((uint64_t{1} << 61) - 1)
                                       : size_t{4294967291u};

TEST(HashBuckets, LimitsOfTheComputation) {
  const hash_tuning by_buckets = bucket_count_tuning();
  hash_tuning defaults;
  hash_reset_tuning(&defaults);
  EXPECT_EQ(compute_bucket_size(kLargestBuckets, &by_buckets), kLargestBuckets);
  EXPECT_EQ(compute_bucket_size(kLargestBuckets + 1, &by_buckets), 0u);
  EXPECT_EQ(compute_bucket_size(SIZE_MAX - 1, &by_buckets), 0u);
  // The quotient by the growth threshold reaches SIZE_MAX + 1.
  EXPECT_EQ(compute_bucket_size(SIZE_MAX, &defaults), 0u);
  // Where size_t has 64 bits, one that stays below it but passes the limit.
  if (SIZE_MAX > UINT32_MAX) {
    EXPECT_EQ(compute_bucket_size(SIZE_MAX / 2 + 1, &defaults), 0u);
  }

  errno = 0;
  EXPECT_EQ(checked::hash_initialize(SIZE_MAX, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(errno, ENOMEM);
}

// Counts that pass the limit but whose byte size would wrap: refused as
// memory exhaustion, not allocated short.
TEST(HashBuckets, HugeBucketArraysFailCleanly) {
  const hash_tuning by_buckets = bucket_count_tuning();
  // The largest count, and the first prime whose array's byte size passes SIZE_MAX.
  constexpr size_t kFirstWrapping = SIZE_MAX / sizeof(hash_entry) + 1;
  const size_t wrapping[] = {kLargestBuckets, compute_bucket_size(kFirstWrapping, &by_buckets)};
  ASSERT_GE(wrapping[1], kFirstWrapping);
  for (size_t n : wrapping) {
    ASSERT_EQ(compute_bucket_size(n, &by_buckets), n);
    errno = 0;
    EXPECT_EQ(checked::hash_initialize(n, &by_buckets, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ENOMEM);
  }
  table_ptr t = value_table(10);
  ASSERT_TRUE(checked::hash_insert(t.get(), V(5)));
  errno = 0;
  EXPECT_FALSE(checked::hash_rehash(t.get(), kFirstWrapping + 20));
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(hash_get_n_buckets(t.get()), 13u);
  EXPECT_EQ(hash_lookup(t.get(), V(5)), V(5));
}

// Reference answer for is_prime. It tries odd divisors only, so it is right for odd c from 3 up
// and must not be given even numbers: 16 would pass as prime, since 3 does not divide it and 5 * 5
// is already larger. For 15, d = 3 divides and the answer is false.
bool prime_by_division(uint64_t c) {
  for (uint64_t d = 3; d * d <= c; d += 2)
    if (c % d == 0) return false;
  return true;
}

TEST(HashBuckets, PrimalityAgreesWithTrialDivision) {
  for (uint64_t c = 11; c < 200000; c += 2)
    ASSERT_EQ(portkit::hash_impl::is_prime(c), prime_by_division(c)) << c;
  // Around the switch from division to witnesses, and above it. The oracle
  // divides up to 2^20 times a number; under an emulator (where a 32-bit
  // target's 64-bit division is a library call) an eighth of the sample.
  const bool emulated = portkit_test::emulator() != nullptr;
  const uint64_t around = emulated ? 2501 : 20001;
  for (uint64_t c = (uint64_t{1} << 32) - around; c < (uint64_t{1} << 32) + around - 1; c += 2)
    ASSERT_EQ(portkit::hash_impl::is_prime(c), prime_by_division(c)) << c;
  std::mt19937_64 gen(7);
  for (int i = 0; i < (emulated ? 375 : 3000); ++i) {
    const uint64_t c = (gen() % (uint64_t{1} << 40)) | (uint64_t{1} << 32) | 1;
    ASSERT_EQ(portkit::hash_impl::is_prime(c), prime_by_division(c)) << c;
  }
  // Composites that fool weaker witness sets, squares and products of large
  // primes; and large primes.
  const uint64_t composite[] = {
      3825123056546413051ull, // strong pseudoprime to bases 2..23
      1048583ull * 1048583ull, 4294967291ull * 4294967279ull, (uint64_t{1} << 61) + 1,
      341550071728321ull, // strong pseudoprime to bases 2..17
  };
  for (uint64_t c : composite) EXPECT_FALSE(portkit::hash_impl::is_prime(c)) << c;
  const uint64_t prime[] = {4294967311ull, (uint64_t{1} << 61) - 1, (uint64_t{1} << 60) + 33,
                            18446744073709551557ull};
  for (uint64_t c : prime) EXPECT_TRUE(portkit::hash_impl::is_prime(c)) << c;
}

// The bucket count seen after each insertion of a fresh value into buckets
// of their own, until it reaches LAST.
std::vector<size_t> growth_sequence(size_t candidate, size_t last) {
  // Inserting 1, 2, 3 and so on gives each value a bucket of its own, because the table grows
  // before the values reach the bucket count. Buckets in use then equal the number of entries, and
  // growth depends on the thresholds alone. A size is recorded only when it differs from the last
  // one seen.
  table_ptr t = value_table(candidate);
  std::vector<size_t> seen{hash_get_n_buckets(t.get())};
  for (uintptr_t v = 1; seen.back() < last; ++v) {
    EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
    if (hash_get_n_buckets(t.get()) != seen.back()) seen.push_back(hash_get_n_buckets(t.get()));
  }
  EXPECT_TRUE(hash_table_ok(t.get()));
  return seen;
}

TEST(HashBuckets, GrowthSequences) {
  // One step by hand: 13 * 1.414 * 0.8 is 14.7, cut to 14 entries; 14 / 0.8 is 17.5, cut to 17,
  // which is prime. From 17 the same steps give 19 entries, then 23 buckets.
  EXPECT_EQ(growth_sequence(10, 211), (std::vector<size_t>{13, 17, 23, 37, 53, 73, 103, 149, 211}));
  EXPECT_EQ(growth_sequence(1021, 1811), (std::vector<size_t>{1277, 1811}));
}

// Growth is decided on the buckets in use before the new entry is added,
// and only for an absent entry.
TEST(HashBuckets, GrowthPoint) {
  // Growth needs more than 0.8 of the buckets in use. For 13 buckets that is 10.4, so with 10 in
  // use the eleventh value still goes in without growth, and with 11 in use the twelfth makes the
  // table grow. For 1277 the limit is 1021.6, hence 1022.
  struct Case {
    size_t candidate, buckets, used_before_growth, grown;
  } cases[] = {{10, 13, 11, 17}, {1021, 1277, 1022, 1811}};
  for (const Case &c : cases) {
    table_ptr t = value_table(c.candidate);
    for (uintptr_t v = 1; v <= c.used_before_growth; ++v)
      ASSERT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
    EXPECT_EQ(hash_get_n_buckets(t.get()), c.buckets);
    EXPECT_EQ(hash_get_n_buckets_used(t.get()), c.used_before_growth);
    // The table is now past the threshold, so only the fact that 1 is already present keeps it
    // from growing. A decision taken before the search for an equal entry would show up in the
    // next line.
    EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(1), nullptr), 0);
    EXPECT_EQ(hash_get_n_buckets(t.get()), c.buckets);
    EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(c.used_before_growth + 1), nullptr), 1);
    EXPECT_EQ(hash_get_n_buckets(t.get()), c.grown);
  }
}

// ---- Tuning ----

TEST(HashTuning, DefaultsAndInvalidRecords) {
  hash_tuning d;
  // Bytes of 0xff make each float a NaN, which equals nothing, so a field that hash_reset_tuning
  // failed to set could not pass the comparisons by luck.
  memset(&d, 0xff, sizeof d);
  hash_reset_tuning(&d);
  EXPECT_EQ(d.shrink_threshold, 0.0f);
  EXPECT_EQ(d.shrink_factor, 1.0f);
  EXPECT_EQ(d.growth_threshold, 0.8f);
  EXPECT_EQ(d.growth_factor, 1.414f);
  EXPECT_FALSE(d.size_is_bucket_count);

  struct Case {
    const char *what;
    float shrink_threshold, shrink_factor, growth_threshold, growth_factor;
  } invalid[] = {
      {"growth threshold 0.9", 0.0f, 1.0f, 0.9f, 1.414f},
      {"growth threshold 0.1", 0.0f, 1.0f, 0.1f, 1.414f},
      {"growth factor 1.1", 0.0f, 1.0f, 0.8f, 1.1f},
      {"shrink factor above 1", 0.0f, 1.01f, 0.8f, 1.414f},
      {"negative shrink threshold", -0.01f, 1.0f, 0.8f, 1.414f},
      {"shrink factor too near the threshold", 0.5f, 0.6f, 0.8f, 1.414f},
      {"shrink threshold too near growth", 0.7f, 1.0f, 0.8f, 1.414f},
  };
  // Each record departs from a usable one in a single respect, and the refusal must come back as
  // EINVAL, distinct from the ENOMEM of a failed allocation. Clearing errno first makes sure the
  // value comes from this call.
  for (const Case &c : invalid) {
    const hash_tuning t = {c.shrink_threshold, c.shrink_factor, c.growth_threshold, c.growth_factor,
                           false};
    errno = 0;
    EXPECT_EQ(checked::hash_initialize(10, &t, nullptr, nullptr, nullptr), nullptr) << c.what;
    EXPECT_EQ(errno, EINVAL) << c.what;
  }
  // Just inside the accepted range: with a shrink threshold of 0.5 the shrink factor 0.6 was
  // refused above, and 0.61 is enough.
  const hash_tuning valid = {0.5f, 0.61f, 0.8f, 1.2f, false};
  table_ptr t(checked::hash_initialize(10, &valid, nullptr, nullptr, nullptr));
  EXPECT_NE(t, nullptr);
  // Pins down that the table refers to the caller's record and makes no copy. The record must
  // outlive its use by the table, and later changes to it are seen by the table.
  EXPECT_EQ(t->tuning, &valid);
}

// The caller spoils the record after creation: the next growth decision
// finds out and the table carries on with the defaults.
TEST(HashTuning, SpoiledRecordFallsBackToDefaults) {
  hash_tuning mine = bucket_count_tuning();
  mine.growth_threshold = 0.3f;
  table_ptr t = value_table(13, &mine);
  ASSERT_NE(t, nullptr);
  // With this value a single bucket in use is already past 0.05 * 13 = 0.65, so a growth decision
  // comes up within the ten insertions and meets the invalid record. Had 0.3 still been in force,
  // 10 buckets in use would have exceeded 3.9 and the table would have grown.
  mine.growth_threshold = 0.05f;
  for (uintptr_t v = 1; v <= 10; ++v)
    ASSERT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
  EXPECT_NE(t->tuning, &mine);
  EXPECT_EQ(t->tuning->growth_threshold, 0.8f);
  EXPECT_FALSE(t->tuning->size_is_bucket_count);
  // 10 of 13 buckets in use is below the default growth point.
  EXPECT_EQ(hash_get_n_buckets(t.get()), 13u);
}

TEST(HashTuning, ShrinkThresholdShrinksOnDeletion) {
  const hash_tuning shrinking = {0.3f, 0.5f, 0.8f, 2.0f, false};
  table_ptr t = value_table(10, &shrinking);
  ASSERT_NE(t, nullptr);
  const uintptr_t n = 500;
  for (uintptr_t v = 1; v <= n; ++v)
    ASSERT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
  const size_t largest = hash_get_n_buckets(t.get());
  // Holds a bucket count only when it changes, so its length tells how many sizes the table passed
  // through while it was being emptied.
  std::vector<size_t> sizes;
  for (uintptr_t v = 1; v <= n; ++v) {
    ASSERT_EQ(checked::hash_delete(t.get(), V(v)), V(v));
    if (sizes.empty() || sizes.back() != hash_get_n_buckets(t.get()))
      sizes.push_back(hash_get_n_buckets(t.get()));
    ASSERT_TRUE(hash_table_ok(t.get()));
    ASSERT_EQ(hash_get_n_entries(t.get()), n - v);
    // Looking up all survivors after each deletion would be quadratic work, so it is done after
    // every fiftieth. The cheaper counters are compared each time.
    if (v % 50 == 0) {
      for (uintptr_t w = v + 1; w <= n; ++w) ASSERT_EQ(hash_lookup(t.get(), V(w)), V(w));
    }
  }
  EXPECT_GT(sizes.size(), 2u);
  EXPECT_LT(sizes.back(), largest / 4);
  // Read from back to front the sizes must ascend, which means that no deletion ever made the
  // table larger.
  EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));

  // The default tuning never shrinks.
  table_ptr d = value_table(10);
  for (uintptr_t v = 1; v <= n; ++v) checked::hash_insert(d.get(), V(v));
  const size_t grown = hash_get_n_buckets(d.get());
  for (uintptr_t v = 1; v <= n; ++v) checked::hash_delete(d.get(), V(v));
  EXPECT_EQ(hash_get_n_buckets(d.get()), grown);
}

// ---- Lookup, insertion, deletion ----

// Records of a number, compared by value, so distinct pointers can be equal.
struct rec {
  uintptr_t key;
};
size_t rec_hasher(const void *e, size_t n) { return static_cast<const rec *>(e)->key % n; }
// The comparator has no argument for context, so it leaves its traces in these two globals. A test
// that counts calls has to set the counter to zero first, since insertions go through the
// comparator too.
int comparator_calls;
const void *comparator_first;
bool rec_compare(const void *a, const void *b) {
  ++comparator_calls;
  comparator_first = a;
  return static_cast<const rec *>(a)->key == static_cast<const rec *>(b)->key;
}

table_ptr rec_table(size_t candidate = 10) {
  return table_ptr(checked::hash_initialize(candidate, nullptr, rec_hasher, rec_compare, nullptr));
}

TEST(HashOps, EqualEntryIsRefusedAndPointersCompareFirst) {
  table_ptr t = rec_table();
  rec stored{7}, copy{7}, other{8};
  ASSERT_EQ(checked::hash_insert(t.get(), &stored), &stored);

  comparator_calls = 0;
  // The stored pointer itself is recognised without calling the comparator. An equal record at
  // another address costs one call, with the record being looked for as first argument and the
  // stored one as second.
  EXPECT_EQ(hash_lookup(t.get(), &stored), &stored);
  EXPECT_EQ(comparator_calls, 0);
  EXPECT_EQ(hash_lookup(t.get(), &copy), &stored);
  EXPECT_EQ(comparator_calls, 1);
  EXPECT_EQ(comparator_first, &copy);
  EXPECT_EQ(hash_lookup(t.get(), &other), nullptr);

  const void *matched = nullptr;
  EXPECT_EQ(checked::hash_insert_if_absent(t.get(), &copy, &matched), 0);
  EXPECT_EQ(matched, &stored);
  matched = nullptr;
  EXPECT_EQ(checked::hash_insert0(t.get(), &copy, &matched), 0);
  EXPECT_EQ(matched, &stored);
  EXPECT_EQ(checked::hash_insert_if_absent(t.get(), &copy, nullptr), 0);
  EXPECT_EQ(checked::hash_insert(t.get(), &copy), &stored);
  EXPECT_EQ(hash_get_n_entries(t.get()), 1u);

  EXPECT_EQ(checked::hash_delete(t.get(), &other), nullptr);
  // Deleting by an equal copy returns the pointer that was stored, not the one passed in. The
  // caller needs exactly that pointer to release the entry it once handed over.
  EXPECT_EQ(checked::hash_delete(t.get(), &copy), &stored);
  EXPECT_EQ(hash_get_n_entries(t.get()), 0u);
  EXPECT_EQ(hash_lookup(t.get(), &stored), nullptr);
  EXPECT_TRUE(hash_table_ok(t.get()));
}

TEST(HashOps, DeletingTheBucketCellPromotesTheFirstOverflowCell) {
  table_ptr t = value_table(10, nullptr, bucket_zero);
  for (uintptr_t v : {1, 2, 3}) ASSERT_EQ(checked::hash_insert(t.get(), V(v)), V(v));
  // Chain: 1 in the bucket cell, then 3, then 2 (newest first).
  void *order[3];
  ASSERT_EQ(hash_get_entries(t.get(), order, 3), 3u);
  EXPECT_EQ(std::vector<void *>(order, order + 3), (std::vector<void *>{V(1), V(3), V(2)}));

  // Noted before the deletion, because afterwards this cell is no longer reachable from the
  // bucket: its contents move into the bucket cell, which is part of the array and cannot be
  // unlinked.
  hash_entry *second = t->bucket[0].next;
  EXPECT_EQ(checked::hash_delete(t.get(), V(1)), V(1));
  EXPECT_EQ(t->bucket[0].data, V(3));
  EXPECT_EQ(t->bucket[0].next->data, V(2));
  EXPECT_EQ(hash_get_n_buckets_used(t.get()), 1u);
  EXPECT_EQ(hash_get_n_entries(t.get()), 2u);
  // The promoted cell went to the free list.
  EXPECT_EQ(t->free_cells, second);
  EXPECT_EQ(second->data, nullptr);
  EXPECT_TRUE(hash_table_ok(t.get()));

  EXPECT_EQ(checked::hash_delete(t.get(), V(2)), V(2));
  EXPECT_EQ(checked::hash_delete(t.get(), V(3)), V(3));
  EXPECT_EQ(hash_get_n_buckets_used(t.get()), 0u);
  EXPECT_EQ(t->bucket[0].data, nullptr);
  // Three entries in one chain used the bucket cell and two overflow cells, and both of these are
  // now waiting for reuse.
  EXPECT_EQ(free_list_length(t.get()), 2u);
}

TEST(HashOps, FreedCellsAreReusedBeforeAllocating) {
  table_ptr t = value_table(10, nullptr, bucket_zero);
  // All five values land in bucket 0, so four of them sit in overflow cells. Deleting 2 and 4
  // frees two of these, exactly what 20 and 40 need; hence no allocation and an empty free list at
  // the end.
  for (uintptr_t v = 1; v <= 5; ++v) ASSERT_EQ(checked::hash_insert(t.get(), V(v)), V(v));
  ASSERT_EQ(checked::hash_delete(t.get(), V(2)), V(2));
  ASSERT_EQ(checked::hash_delete(t.get(), V(4)), V(4));

  alloc_fail::reset();
  EXPECT_EQ(checked::hash_insert(t.get(), V(20)), V(20));
  EXPECT_EQ(checked::hash_insert(t.get(), V(40)), V(40));
  EXPECT_EQ(alloc_fail::count(), 0);
  EXPECT_EQ(t->free_cells, nullptr);
  EXPECT_EQ(sorted_entries(t.get()), (std::vector<uintptr_t>{1, 3, 5, 20, 40}));
}

// Counts calls of the release callback, which gets only the entry. Tests reset it right before the
// step they measure.
int released;
void count_release(void *) { ++released; }

TEST(HashOps, ClearReleasesEntriesKeepsSizeAndRecyclesCells) {
  table_ptr t(checked::hash_initialize(100, nullptr, value_hasher, nullptr, count_release));
  // 1 and 128 share bucket 1 of 127; 2, 129 and 256 share bucket 2.
  const uintptr_t values[] = {1, 128, 2, 129, 256, 50};
  for (uintptr_t v : values) ASSERT_EQ(checked::hash_insert(t.get(), V(v)), V(v));
  ASSERT_EQ(hash_get_n_buckets(t.get()), 127u);

  released = 0;
  checked::hash_clear(t.get());
  EXPECT_EQ(released, 6);
  EXPECT_EQ(hash_get_n_entries(t.get()), 0u);
  EXPECT_EQ(hash_get_n_buckets_used(t.get()), 0u);
  EXPECT_EQ(hash_get_n_buckets(t.get()), 127u);
  // Of the six entries three sit in bucket cells, those of buckets 1, 2 and 50. The other three
  // were in overflow cells, which clearing puts on the free list; inserting the same values again
  // uses up exactly those.
  EXPECT_EQ(free_list_length(t.get()), 3u);
  EXPECT_EQ(hash_get_first(t.get()), nullptr);
  EXPECT_TRUE(hash_table_ok(t.get()));

  alloc_fail::reset();
  for (uintptr_t v : values) ASSERT_EQ(checked::hash_insert(t.get(), V(v)), V(v));
  EXPECT_EQ(alloc_fail::count(), 0);

  released = 0;
  // Freeing the table releases the six entries that were inserted again, so clearing and freeing
  // each hand an entry to the callback once.
  t.reset();
  EXPECT_EQ(released, 6);
}

TEST(HashOps, RehashToTheSameSizeAllocatesNothing) {
  table_ptr t = value_table(100);
  for (uintptr_t v = 1; v <= 60; ++v) checked::hash_insert(t.get(), V(v * 7));
  alloc_fail::reset();
  EXPECT_TRUE(checked::hash_rehash(t.get(), 100));
  EXPECT_EQ(alloc_fail::count(), 0);

  // A real rehash both ways keeps every entry.
  const std::vector<uintptr_t> before = sorted_entries(t.get());
  const hash_tuning by_buckets = bucket_count_tuning();
  // Replaces the tuning in place so that the sizes below are read as bucket counts: 11 and 37 are
  // prime and stay, 1000 becomes 1009. At 11 buckets the 60 entries must form long chains, and at
  // 1009 they spread out again.
  t->tuning = &by_buckets;
  for (size_t size : {11, 1000, 37}) {
    ASSERT_TRUE(checked::hash_rehash(t.get(), size));
    EXPECT_EQ(hash_get_n_buckets(t.get()), compute_bucket_size(size, &by_buckets));
    EXPECT_TRUE(hash_table_ok(t.get()));
    EXPECT_EQ(sorted_entries(t.get()), before);
    for (uintptr_t v : before) EXPECT_EQ(hash_lookup(t.get(), V(v)), V(v));
  }
}

TEST(HashOpsDeathTest, CallerErrorsAbort) {
  GTEST_FLAG_SET(death_test_style, portkit_test::threadsafe_death_test_style());
  table_ptr t = value_table(10);
  EXPECT_DEATH(hash_insert(t.get(), nullptr), "");
  EXPECT_DEATH(hash_insert_if_absent(t.get(), nullptr, nullptr), "");
  // Returns n, the smallest index that is out of range, which a check that is off by one would let
  // through to the place just past the array.
  auto out_of_range = [](const void *, size_t n) -> size_t { return n; };
  table_ptr bad(checked::hash_initialize(10, nullptr, out_of_range, nullptr, nullptr));
  // EXPECT_DEATH runs its statement in a child process, so this table stays empty here. The calls
  // that follow must therefore abort because of the index itself, not because of anything found in
  // a chain.
  EXPECT_DEATH(hash_insert(bad.get(), V(1)), "");
  EXPECT_DEATH(hash_lookup(bad.get(), V(1)), "");
  EXPECT_DEATH(hash_delete(bad.get(), V(1)), "");
  EXPECT_DEATH(hash_get_next(bad.get(), V(1)), "");
}

// ---- Inspection and iteration ----

TEST(HashRead, IterationOrderAndNext) {
  table_ptr t = rec_table(); // 13 buckets
  rec r1{1}, r14{14}, r27{27}, r2{2}, r5{5};
  for (rec *r : {&r1, &r14, &r27, &r2, &r5}) ASSERT_EQ(checked::hash_insert(t.get(), r), r);
  // Modulo 13, the keys 1, 14 and 27 fall into bucket 1. The first arrival keeps the bucket cell
  // and each later one is linked right behind it, which gives 1, 27, 14; then come bucket 2 and
  // bucket 5.
  const std::vector<void *> expected = {&r1, &r27, &r14, &r2, &r5};

  std::vector<void *> walked;
  for (void *e = hash_get_first(t.get()); e != nullptr; e = hash_get_next(t.get(), e))
    walked.push_back(e);
  EXPECT_EQ(walked, expected);

  void *buf[5];
  ASSERT_EQ(hash_get_entries(t.get(), buf, 5), 5u);
  EXPECT_EQ(std::vector<void *>(buf, buf + 5), expected);

  // Matched by pointer only: an equal record that is not stored moves on
  // to the next bucket in use, as does an absent one.
  rec copy1{1}, absent3{3};
  EXPECT_EQ(hash_get_next(t.get(), &copy1), &r2);
  EXPECT_EQ(hash_get_next(t.get(), &absent3), &r5);
  EXPECT_EQ(hash_get_next(t.get(), &r5), nullptr);
  // Key 12 belongs to the last of the 13 buckets, so there is no bucket left to move on to and the
  // search must stop at the end of the array.
  rec last12{12};
  EXPECT_EQ(hash_get_next(t.get(), &last12), nullptr);
}

TEST(HashRead, GetEntriesHonoursTheCapacity) {
  table_ptr t = value_table(10);
  for (uintptr_t v = 1; v <= 5; ++v) checked::hash_insert(t.get(), V(v));
  struct Case {
    size_t capacity, copied;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {9, 5}};
  for (const Case &c : cases) {
    void *buf[10];
    // The marker 999 shows whether a slot was written. Values 1 to 5 lie in buckets 1 to 5, so
    // slot i must hold i + 1 up to the number copied and the marker from there on, also where the
    // capacity exceeds the number of entries.
    std::fill(std::begin(buf), std::end(buf), V(999));
    EXPECT_EQ(hash_get_entries(t.get(), buf, c.capacity), c.copied);
    for (size_t i = 0; i < 10; ++i)
      EXPECT_EQ(buf[i], i < c.copied ? V(i + 1) : V(999)) << "capacity " << c.capacity;
  }
}

struct stop_after {
  int calls = 0;
  int allowed;
};
bool processor(void *, void *data) {
  auto *s = static_cast<stop_after *>(data);
  // The call that returns false is still counted in calls, but hash_do_for_each leaves it out of
  // its result. With 3 allowed the result is 3 after 4 calls; with 5 allowed the entries run out
  // first and both are 5.
  return ++s->calls <= s->allowed;
}

TEST(HashRead, DoForEachStopsAtFirstFalse) {
  table_ptr t = value_table(10);
  for (uintptr_t v = 1; v <= 5; ++v) checked::hash_insert(t.get(), V(v));
  struct Case {
    int allowed, result, calls;
  } cases[] = {{0, 0, 1}, {3, 3, 4}, {5, 5, 5}, {100, 5, 5}};
  for (const Case &c : cases) {
    stop_after s;
    s.allowed = c.allowed;
    EXPECT_EQ(hash_do_for_each(t.get(), processor, &s), static_cast<size_t>(c.result));
    EXPECT_EQ(s.calls, c.calls);
  }
}

std::string statistics(const hash_table *t) {
  char *text = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&text, &size);
  hash_print_statistics(t, f);
  // The stream sets text and size reliably only when it is flushed or closed, so the close has to
  // come before they are read. The buffer then belongs to the caller, who frees it after copying.
  fclose(f);
  std::string s(text, size);
  free(text);
  return s;
}

TEST(HashRead, CountersAndStatistics) {
  table_ptr t = value_table(0);
  EXPECT_EQ(hash_get_first(t.get()), nullptr);
  EXPECT_EQ(hash_get_max_bucket_length(t.get()), 0u);
  EXPECT_TRUE(hash_table_ok(t.get()));
  EXPECT_EQ(statistics(t.get()), "# entries:         0\n"
                                 "# buckets:         11\n"
                                 "# buckets used:    0 (0.00%)\n"
                                 "max bucket length: 0\n");

  // With 11 buckets 1, 12 and 23 share bucket 1, while 2 and 3 have one each. That makes 3 buckets
  // in use, a longest chain of 3, and 3 / 11 = 27.27%.
  for (uintptr_t v : {1, 12, 23, 2, 3}) checked::hash_insert(t.get(), V(v));
  EXPECT_EQ(hash_get_n_entries(t.get()), 5u);
  EXPECT_EQ(hash_get_n_buckets_used(t.get()), 3u);
  EXPECT_EQ(hash_get_max_bucket_length(t.get()), 3u);
  EXPECT_EQ(statistics(t.get()), "# entries:         5\n"
                                 "# buckets:         11\n"
                                 "# buckets used:    3 (27.27%)\n"
                                 "max bucket length: 3\n");

  // A counter out of step with the cells is what the consistency test is for.
  ++t->n_entries;
  EXPECT_FALSE(hash_table_ok(t.get()));
  --t->n_entries;
  ++t->n_buckets_used;
  EXPECT_FALSE(hash_table_ok(t.get()));
  --t->n_buckets_used;
  EXPECT_TRUE(hash_table_ok(t.get()));
}

// The string hash in its plainest form, reducing after each byte. For "ab" and 1000 it goes 97,
// then 97 * 31 + 98 = 3105, then 105. The cast makes a byte such as 0xff count as 255 whether or
// not char is signed.
size_t literal_string_hash(const char *s, size_t n) {
  uint64_t value = 0;
  for (; *s != 0; ++s) value = (value * 31 + static_cast<unsigned char>(*s)) % n;
  return value;
}

TEST(HashRead, StringHasher) {
  EXPECT_EQ(hash_string("ab", 1000), 105u);
  EXPECT_EQ(hash_string("", 1000), 0u);
  EXPECT_EQ(hash_string("\xff\xfe", 1000), (255u * 31 + 254) % 1000);
  const size_t counts[] = {1,
                           2,
                           13,
                           1000,
                           1277,
                           (SIZE_MAX >> sizeof(size_t) * 4) + 16,
                           (SIZE_MAX - 255) / 31,
                           (SIZE_MAX - 255) / 31 + 1,
                           SIZE_MAX / 2 + 6,
                           SIZE_MAX};
  std::mt19937_64 gen(11);
  for (int i = 0; i < 2000; ++i) {
    std::string s(gen() % 64, ' ');
    for (char &c : s) c = static_cast<char>(1 + gen() % 255);
    for (size_t n : counts) ASSERT_EQ(hash_string(s.c_str(), n), literal_string_hash(s.c_str(), n));
  }
}

// ---- Allocation failure ----

struct snapshot {
  table_ptr table;
  std::vector<uintptr_t> entries;
  const hash_entry *bucket;
  size_t n_buckets, n_buckets_used;
};

snapshot take(table_ptr t) {
  snapshot s{std::move(t), {}, nullptr, 0, 0};
  s.entries = sorted_entries(s.table.get());
  s.bucket = s.table->bucket;
  s.n_buckets = s.table->n_buckets;
  s.n_buckets_used = s.table->n_buckets_used;
  return s;
}

void expect_same_entries(const snapshot &s) {
  const hash_table *t = s.table.get();
  ASSERT_TRUE(hash_table_ok(t));
  EXPECT_EQ(hash_get_n_entries(t), s.entries.size());
  EXPECT_EQ(sorted_entries(t), s.entries);
  for (uintptr_t v : s.entries) ASSERT_EQ(hash_lookup(t, V(v)), V(v));
}

// Stricter than expect_same_entries: the bucket array must also be the same one, at the same size.
// This suits an operation that either completes or has no effect, such as hash_rehash.
void expect_unchanged(const snapshot &s) {
  expect_same_entries(s);
  EXPECT_EQ(s.table->bucket, s.bucket);
  EXPECT_EQ(s.table->n_buckets, s.n_buckets);
  EXPECT_EQ(s.table->n_buckets_used, s.n_buckets_used);
}

// Tables one insertion short of growing. In the first, all entries share
// bucket 0 of the grown table, so the rehash needs a new cell for nearly
// every entry; the second is random.
std::vector<uintptr_t> crowding_values() {
  // 11 buckets of 13 in use, the last filled after the overflow cells so
  // that no insertion before the fresh one grows the table.
  std::vector<uintptr_t> v;
  // 17 * k modulo 13 equals 4 * k modulo 13, which differs for k from 1 to 10, so these values use
  // ten buckets. Values 14 to 16 of k repeat the buckets of 1 to 3. Modulo 17 all of them give 0.
  for (uintptr_t k = 1; k <= 10; ++k) v.push_back(17 * k);
  for (uintptr_t k = 14; k <= 16; ++k) v.push_back(17 * k); // share buckets
  v.push_back(17 * 11);
  return v;
}

// The same at a size where the rehash takes its branch-free moves: every
// value in a bucket of its own, one short of growing, and all of them in
// bucket 0 of the grown table, so that the move needs new blocks of cells.
std::vector<uintptr_t> crowding_values_large() {
  hash_tuning defaults;
  hash_reset_tuning(&defaults);
  const size_t from = compute_bucket_size(2048, &defaults);
  const size_t to =
      compute_bucket_size(static_cast<size_t>(static_cast<float>(from) * defaults.growth_factor *
                                              defaults.growth_threshold),
                          &defaults);
  std::vector<uintptr_t> v;
  for (uintptr_t k = 1; v.size() * 5 <= from * 4; ++k) v.push_back(k * to);
  return v;
}

std::vector<uintptr_t> random_values(size_t buckets_in_use, size_t candidate) {
  std::mt19937_64 gen(buckets_in_use);
  table_ptr t = value_table(candidate);
  std::vector<uintptr_t> v;
  while (hash_get_n_buckets_used(t.get()) < buckets_in_use) {
    // The lowest bit is set so that x is never null, which insertion would not accept. A number
    // drawn twice is refused with 0 and not recorded, so the list has no duplicates.
    const uintptr_t x = (gen() & 0xffffffffff) | 1;
    if (checked::hash_insert_if_absent(t.get(), V(x), nullptr) == 1) v.push_back(x);
  }
  return v;
}

// Never among random_values, which are odd.
constexpr uintptr_t kFresh = static_cast<uintptr_t>(0x123456789a);

TEST(HashAllocFail, InsertionWithGrowth) {
  struct Case {
    std::vector<uintptr_t> values;
    size_t candidate;
    uintptr_t fresh;
    long points; // at least
  } cases[] = {
      // The bucket array, and a block of cells for the move, which has more
      // than the first block could give.
      {crowding_values(), 10, 17 * 20, 2},
      {random_values(11, 10), 10, kFresh, 1},
      {random_values(1022, 1021), 1021, kFresh, 1},
      {crowding_values_large(), 2048, kFresh, 3},
  };
  hash_tuning defaults;
  hash_reset_tuning(&defaults);
  for (const Case &c : cases) {
    const size_t buckets = compute_bucket_size(c.candidate, &defaults);
    auto setup = [&] {
      table_ptr t = value_table(c.candidate);
      for (uintptr_t v : c.values)
        EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
      EXPECT_EQ(hash_get_n_buckets(t.get()), buckets);
      return take(std::move(t));
    };
    auto op = [&](snapshot &s) {
      return checked::hash_insert_if_absent(s.table.get(), V(c.fresh), nullptr);
    };
    auto verify = [&](snapshot &s, int result, bool hit) {
      if (hit) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, ENOMEM);
        expect_same_entries(s);
        EXPECT_EQ(hash_lookup(s.table.get(), V(c.fresh)), nullptr);
      } else {
        EXPECT_EQ(result, 1);
        EXPECT_GT(hash_get_n_buckets(s.table.get()), buckets);
        EXPECT_EQ(hash_lookup(s.table.get(), V(c.fresh)), V(c.fresh));
      }
    };
    EXPECT_GE(alloc_fail::sweep(setup, op, verify), c.points);
  }
}

TEST(HashAllocFail, Rehash) {
  const hash_tuning by_buckets = bucket_count_tuning();
  struct Case {
    std::vector<uintptr_t> values;
    size_t from, to;
  } cases[] = {
      {crowding_values(), 13, 17},
      {random_values(40, 53), 53, 11}, // shrinking crowds the chains
      {random_values(40, 53), 53, 211},
  };
  for (const Case &c : cases) {
    auto setup = [&] {
      table_ptr t = value_table(c.from, &by_buckets);
      for (uintptr_t v : c.values)
        EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
      return take(std::move(t));
    };
    auto op = [&](snapshot &s) { return checked::hash_rehash(s.table.get(), c.to); };
    auto verify = [&](snapshot &s, bool result, bool hit) {
      // The rehash must fail exactly when an allocation was made to fail. Running out of cells
      // halfway through the move is the hard case, as entries already moved have to return to the
      // old array.
      EXPECT_EQ(result, !hit);
      if (hit) {
        EXPECT_EQ(errno, ENOMEM);
        expect_unchanged(s);
      } else {
        EXPECT_EQ(hash_get_n_buckets(s.table.get()), c.to);
        expect_same_entries(s);
      }
    };
    EXPECT_GE(alloc_fail::sweep(setup, op, verify), 1);
  }
}

TEST(HashAllocFail, FailedShrinkKeepsTheDeletion) {
  const hash_tuning shrinking = {0.3f, 0.5f, 0.8f, 2.0f, true};
  table_ptr t = value_table(101, &shrinking);
  // 31 buckets in use of 101, some with overflow cells; then free a cell.
  for (uintptr_t v = 1; v <= 31; ++v) checked::hash_insert(t.get(), V(v));
  for (uintptr_t v = 102; v <= 106; ++v) checked::hash_insert(t.get(), V(v));
  ASSERT_EQ(checked::hash_delete(t.get(), V(106)), V(106));
  ASSERT_EQ(free_list_length(t.get()), 1u);
  ASSERT_EQ(hash_get_n_buckets(t.get()), 101u);

  // Emptying bucket 31 leaves 30 of 101 in use: below the threshold.
  {
    alloc_fail::scope fail(1);
    EXPECT_EQ(checked::hash_delete(t.get(), V(31)), V(31));
    EXPECT_TRUE(alloc_fail::injected());
  }
  EXPECT_EQ(hash_get_n_buckets(t.get()), 101u);
  // Overflow cells are in use, so their block stays, and the free one with it.
  EXPECT_EQ(free_list_length(t.get()), 1u);
  EXPECT_EQ(hash_get_n_entries(t.get()), 34u);
  EXPECT_EQ(hash_lookup(t.get(), V(31)), nullptr);
  EXPECT_TRUE(hash_table_ok(t.get()));

  // Without the failure the next emptied bucket shrinks the table.
  EXPECT_EQ(checked::hash_delete(t.get(), V(30)), V(30));
  EXPECT_EQ(hash_get_n_buckets(t.get()), 53u);
  EXPECT_TRUE(hash_table_ok(t.get()));
}

// Cells come from blocks: one chain of 200 entries takes a handful of
// allocations, an insertion that needs a new block and cannot have it fails
// cleanly, and cells freed by deletions or a clear serve before any new
// block. (Leaks of blocks show under the asan preset.)
TEST(HashAllocFail, CellBlocks) {
  auto setup = [] {
    table_ptr t = value_table(10, nullptr, bucket_zero);
    alloc_fail::reset();
    for (uintptr_t v = 1; v <= 200; ++v)
      EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(v), nullptr), 1);
    EXPECT_LE(alloc_fail::count(), 200 / 8);
    return take(std::move(t));
  };
  // Insert until a block is needed: the sweep's single failing allocation.
  auto op = [](snapshot &s) {
    int result = 1;
    for (uintptr_t v = 1000; result == 1 && !alloc_fail::injected() && v < 1100; ++v)
      result = checked::hash_insert_if_absent(s.table.get(), V(v), nullptr);
    return result;
  };
  auto verify = [](snapshot &s, int result, bool hit) {
    EXPECT_EQ(result, hit ? -1 : 1);
    if (hit) {
      EXPECT_EQ(errno, ENOMEM);
      EXPECT_EQ(hash_get_n_entries(s.table.get()), hash_get_max_bucket_length(s.table.get()));
    }
  };
  EXPECT_GE(alloc_fail::sweep(setup, op, verify), 1);

  snapshot s = setup();
  hash_table *t = s.table.get();
  for (uintptr_t v = 1; v <= 200; v += 2) ASSERT_EQ(checked::hash_delete(t, V(v)), V(v));
  alloc_fail::reset();
  for (uintptr_t v = 301; v <= 400; ++v) ASSERT_EQ(checked::hash_insert(t, V(v)), V(v));
  checked::hash_clear(t);
  for (uintptr_t v = 1; v <= 200; ++v) ASSERT_EQ(checked::hash_insert(t, V(v)), V(v));
  EXPECT_EQ(alloc_fail::count(), 0);
  EXPECT_EQ(hash_get_max_bucket_length(t), 200u);
}

TEST(HashAllocFail, Initialize) {
  const long points = alloc_fail::sweep([] {
    errno = 0;
    hash_table *t = checked::hash_initialize(1021, nullptr, nullptr, nullptr, nullptr);
    if (alloc_fail::injected()) {
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(errno, ENOMEM);
    } else {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(hash_get_n_buckets(t), 1277u);
    }
    if (t != nullptr) hash_free(t);
  });
  // Exactly two allocations can fail, so a table comes with no overflow cells reserved in advance.
  EXPECT_EQ(points, 2);
}

// ---- The division-free bucket index ----

// Values where a reduction goes wrong first: either side of multiples of N,
// the extremes, and values whose quotient estimate falls one short.
std::vector<uint64_t> edge_values(uint64_t n) {
  // n must not be 0. For n = 11 the largest multiple in range is UINT64_MAX - 4. Some expressions
  // may wrap for huge n, as 2 * n does for 2^63; the result is still a valid test value, since
  // callers compute the expected remainder from it afresh.
  std::vector<uint64_t> v = {0,
                             1,
                             n - 1,
                             n,
                             n + 1,
                             2 * n - 1,
                             2 * n,
                             UINT64_MAX,
                             UINT64_MAX - 1,
                             UINT64_MAX - n,
                             UINT64_MAX / n * n,
                             UINT64_MAX / n * n - 1,
                             (UINT64_MAX / n - 1) * n,
                             uint64_t{1} << 63,
                             (uint64_t{1} << 63) - 1};
  return v;
}

// Every bucket count the default tuning grows through, from the smallest
// table to the largest count there is: the sizes hash_insert_if_absent
// asks compute_bucket_size for, as it computes them.
std::vector<size_t> growth_sequence() {
  hash_tuning t;
  hash_reset_tuning(&t);
  std::vector<size_t> counts = {compute_bucket_size(0, &t)};
  for (;;) {
    const float candidate =
        static_cast<float>(counts.back()) * t.growth_factor * t.growth_threshold;
    if (!(candidate < static_cast<float>(SIZE_MAX / 2 + 1) * 2.0f)) break;
    const size_t next = compute_bucket_size(static_cast<size_t>(candidate), &t);
    if (next == 0) break;
    counts.push_back(next);
  }
  return counts;
}

TEST(HashIndex, ReductionIsTheRemainderForEveryGrowthStepAndValue) {
  namespace impl = portkit::hash_impl;
  const std::vector<size_t> counts = growth_sequence();
  // Each step grows by less than 1.5 (the factor 1.414, then the next prime).
  ASSERT_GT(static_cast<double>(counts.size()),
            std::log(static_cast<double>(kLargestBuckets) / 11.0) / std::log(1.5));
  EXPECT_EQ(counts.front(), 11u);
  EXPECT_GT(counts.back(), kLargestBuckets / 2);

  hash_table *table = checked::hash_initialize(0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(table, nullptr);
  const hash_hasher defaults = table->hasher;
  std::mt19937_64 gen(99);
  for (size_t n : counts) {
    const uint64_t r = impl::reciprocal(n);
    std::vector<uint64_t> values = edge_values(n);
    for (int k = 0; k < 2000; ++k) values.push_back(gen());
    // Pointers as an allocator hands them out: aligned, in a narrow range.
    for (int k = 0; k < 500; ++k) values.push_back(0x7f0000000000u + (gen() % (1u << 30)) * 16);
    for (uint64_t v : values) {
      ASSERT_EQ(impl::reduce(v, n, r), v % n) << v << " mod " << n;
      const void *p = reinterpret_cast<const void *>(static_cast<uintptr_t>(v));
      ASSERT_EQ(impl::default_index(p, n), defaults(p, n)) << v << " mod " << n;
      ASSERT_EQ(impl::value_hasher(p, n), static_cast<uintptr_t>(v) % n);
    }
  }
  hash_free(table);
}

TEST(HashIndex, ReductionIsTheRemainderForAnyDivisor) {
  namespace impl = portkit::hash_impl;
  std::mt19937_64 gen(100);
  for (int k = 0; k < 20000; ++k) {
    // Divisors of every magnitude up to 2^63, or 2^31 where size_t has 32 bits.
    constexpr int kBits = 8 * sizeof(size_t);
    const uint64_t n = 1 + (gen() >> (65 - kBits + gen() % (kBits - 1)));
    const uint64_t r = impl::reciprocal(n);
    for (uint64_t v : edge_values(n)) ASSERT_EQ(impl::reduce(v, n, r), v % n) << v << " mod " << n;
    for (int j = 0; j < 20; ++j) {
      const uint64_t v = gen();
      ASSERT_EQ(impl::reduce(v, n, r), v % n) << v << " mod " << n;
    }
  }
}

// Tables with the default hasher and with value_hasher put every entry where
// the hasher says, through growth (the invariant check looks at each entry's
// bucket). Too many insertions to check after each: checked now and then.
TEST(HashIndex, EntriesLieInTheHashersBucketThroughGrowth) {
  // The entries are the addresses of these elements, 8 bytes apart. The vector is never resized,
  // so the addresses stay distinct and valid for both tables.
  std::vector<uint64_t> storage(30000);
  for (hash_hasher h : {static_cast<hash_hasher>(nullptr), portkit::hash_impl::value_hasher}) {
    hash_table *t = checked::hash_initialize(0, nullptr, h, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    for (size_t i = 0; i < storage.size(); ++i) {
      ASSERT_EQ(hash_insert_if_absent(t, &storage[i], nullptr), 1);
      // The check walks the whole table, so it runs on every 997th insertion and on the last one,
      // which covers the final state.
      if (i % 997 == 0 || i + 1 == storage.size()) checked::expect_sound(t);
    }
    for (size_t i = 0; i < storage.size(); ++i) ASSERT_EQ(hash_lookup(t, &storage[i]), &storage[i]);
    hash_free(t);
  }
}

// With the default callbacks, lookups find an entry at every place of a
// chain (the bucket cell, the first overflow cell, further ones) and find
// nothing for entries never stored, in buckets empty, in use and crowded.
// The pointers are never dereferenced, so any values serve: scattered
// ones, for chains of several entries.
TEST(HashIndex, DefaultLookupsAtEveryPlaceOfAChain) {
  hash_table *t = checked::hash_initialize(0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  // The product's top 44 bits, or 28 where pointers have 32, times 16.
  constexpr int shift = 64 - std::min(44, int(8 * sizeof(uintptr_t)) - 4);
  const auto scattered = [](uintptr_t i) {
    return V(static_cast<uintptr_t>(((uint64_t{i} + 1) * 0x9e3779b97f4a7c15u) >> shift) << 4);
  };
  const uintptr_t n = 5000;
  for (uintptr_t i = 0; i < n; ++i) ASSERT_EQ(hash_insert(t, scattered(i)), scattered(i));
  checked::expect_sound(t);
  ASSERT_GE(hash_get_max_bucket_length(t), 3u);
  for (uintptr_t i = 0; i < n; ++i) ASSERT_EQ(hash_lookup(t, scattered(i)), scattered(i)) << i;
  for (uintptr_t i = n; i < 3 * n; ++i) ASSERT_EQ(hash_lookup(t, scattered(i)), nullptr) << i;
  hash_free(t);
}

// ---- The invariants ----

// Each invariant spoiled in turn on a table with chains, empty buckets and
// free cells: the check names the one spoiled, and passes once it is mended.
TEST(HashInvariants, CheckNamesEachBrokenInvariant) {
  table_ptr t = value_table(10); // 13 buckets
  for (uintptr_t v : {1, 14, 27, 2, 15, 3, 5}) ASSERT_EQ(checked::hash_insert(t.get(), V(v)), V(v));
  ASSERT_EQ(checked::hash_delete(t.get(), V(15)), V(15)); // one free cell
  hash_table *h = t.get();
  hash_entry *b1 = &h->bucket[1], *b2 = &h->bucket[2], *empty = &h->bucket[4];
  ASSERT_NE(b1->next, nullptr);
  ASSERT_NE(h->free_cells, nullptr);
  ASSERT_EQ(empty->data, nullptr);

  const hash_tuning *tuning = h->tuning;
  hash_entry stray = {nullptr, nullptr}; // a free cell the table never made
  auto swap_data = [](hash_entry *a, hash_entry *b) { std::swap(a->data, b->data); };
  struct Case {
    const char *broken;
    std::function<void()> spoil, mend;
  } cases[] = {
      {"n_buckets is a prime from 11 up", [&] { h->n_buckets = 15; }, [&] { h->n_buckets = 13; }},
      {"bucket_end is bucket + n_buckets", [&] { --h->bucket_end; }, [&] { ++h->bucket_end; }},
      {"tuning is not null", [&] { h->tuning = nullptr; }, [&] { h->tuning = tuning; }},
      {"the index reciprocal is current", [&] { h->n_buckets = 11, h->bucket_end -= 2; },
       [&] { h->n_buckets = 13, h->bucket_end += 2; }},
      {"an empty bucket has a null next", [&] { empty->next = h->free_cells; },
       [&] { empty->next = nullptr; }},
      {"an overflow cell holds an entry", [&] { b1->next->data = nullptr; },
       [&] { b1->next->data = V(27); }},
      {"an entry lies in its hasher's bucket", [&] { swap_data(b1, b2); },
       [&] { swap_data(b1, b2); }},
      {"no two entries of a chain are equal", [&] { b1->next->data = b1->data; },
       [&] { b1->next->data = V(27); }},
      {"n_buckets_used counts the buckets in use", [&] { ++h->n_buckets_used; },
       [&] { --h->n_buckets_used; }},
      {"n_entries counts the entries", [&] { --h->n_entries; }, [&] { ++h->n_entries; }},
      {"a free cell holds null", [&] { h->free_cells->data = V(99); },
       [&] { h->free_cells->data = nullptr; }},
      {"a free cell is in no chain", [&] { h->free_cells->next = empty; },
       [&] { h->free_cells->next = nullptr; }},
      {"every cell lies in a block of the pool", [&] { h->free_cells->next = &stray; },
       [&] { h->free_cells->next = nullptr; }},
  };
  ASSERT_EQ(b1->next->data, V(27)); // the later insertion comes first
  ASSERT_EQ(h->free_cells->next, nullptr);
  for (const Case &c : cases) {
    c.spoil();
    const char *found = portkit::hash_impl::broken_invariant(h);
    EXPECT_STREQ(found != nullptr ? found : "(none)", c.broken);
    c.mend();
    ASSERT_EQ(portkit::hash_impl::broken_invariant(h), nullptr) << c.broken;
  }
}

// ---- The default callbacks' own search ----

// What the defaults compute, written as a caller would: tables with these
// take the general search, with calls, where the defaults take their own.
size_t rotating_hasher(const void *e, size_t n) {
  const uint64_t v = U(e);
  // Rotates the address right by three bits before the remainder, so the low bits, zero in aligned
  // pointers, move to the top and none is lost. Address 8 becomes 1; address 9 becomes 2^61 + 1.
  return (v >> 3 | v << 61) % n;
}
bool same_pointer(const void *a, const void *b) { return a == b; }

// The same operations, generated, on a table with the default callbacks and
// on tables where one or both are equivalent explicit ones: every result,
// the iteration order and the counters agree, through growth, shrinking and
// chains of every length.
TEST(HashDefaults, OwnSearchAgreesWithTheGeneralOne) {
  hash_tuning shrinking;
  hash_reset_tuning(&shrinking);
  shrinking.shrink_threshold = 0.3f;
  shrinking.shrink_factor = 0.6f;
  std::mt19937_64 gen(27);
  // Aligned addresses in a narrow range, as an allocator gives them, with
  // others odd, huge and null.
  std::vector<const void *> keys;
  for (int k = 0; k < 1200; ++k) keys.push_back(V(0x7f3a00000000u + (gen() % 40000) * 16));
  for (int k = 0; k < 100; ++k) keys.push_back(V(gen() | 1));
  keys.push_back(V(UINTPTR_MAX));
  keys.push_back(V(8));

  for (const hash_tuning *tuning :
       {static_cast<const hash_tuning *>(nullptr), static_cast<const hash_tuning *>(&shrinking)}) {
    // The first pair takes both defaults; the others replace both, only the hasher or only the
    // comparator. All four describe the same function and the same equality, so the tables must
    // stay identical cell for cell.
    const std::pair<hash_hasher, hash_comparator> callbacks[] = {
        {nullptr, nullptr},
        {rotating_hasher, same_pointer},
        {nullptr, same_pointer},
        {rotating_hasher, nullptr},
    };
    std::vector<table_ptr> tables;
    for (auto [h, c] : callbacks)
      tables.emplace_back(checked::hash_initialize(5, tuning, h, c, nullptr));
    for (const table_ptr &t : tables) ASSERT_NE(t, nullptr);

    auto pick = [&] { return keys[gen() % keys.size()]; };
    size_t largest = 0;
    for (int step = 0; step < 8000; ++step) {
      // Mostly insertions first, mostly deletions later.
      const unsigned roll = gen() % 100;
      // Of 100 rolls, the first phase gives 60 to insertion, 25 to deletion, 10 to lookup and 5 to
      // hash_get_next. The second gives 5, 75, 15 and 5, so the tables empty and, with the
      // shrinking record, get smaller.
      const unsigned inserts = step < 5000 ? 60 : 5, deletes = step < 5000 ? 25 : 75;
      // Drawn once per step, outside the loop over the tables, so that all of them receive the
      // same operation with the same key.
      const void *key = pick();
      std::vector<uintptr_t> results;
      for (const table_ptr &t : tables) {
        hash_table *tp = t.get();
        if (roll < inserts && key != nullptr) {
          const void *matched = nullptr;
          const int r = checked::hash_insert_if_absent(tp, key, &matched);
          // Folds both outputs into one number to compare: a fresh insertion with matched still
          // null gives 3, and a refusal gives the address of the entry already stored.
          results.push_back(static_cast<uintptr_t>(r) * 3 + U(matched));
        } else if (roll < inserts + deletes) {
          results.push_back(U(checked::hash_delete(tp, key)));
        } else if (roll < 95) {
          results.push_back(U(hash_lookup(tp, key)));
        } else {
          results.push_back(U(hash_get_next(tp, key)));
        }
      }
      for (size_t i = 1; i < results.size(); ++i)
        ASSERT_EQ(results[i], results[0]) << "step " << step << ", table " << i;

      if (step % 50 != 0) continue;
      auto entries = [](const hash_table *t) {
        // The entries are deliberately left unsorted, so the comparison covers their order within
        // chains and across buckets, not just which ones are present.
        std::vector<void *> v(hash_get_n_entries(t));
        v.resize(hash_get_entries(t, v.data(), v.size()));
        return v;
      };
      const hash_table *first = tables[0].get();
      largest = std::max(largest, hash_get_n_buckets(first));
      for (size_t i = 1; i < tables.size(); ++i) {
        const hash_table *t = tables[i].get();
        ASSERT_EQ(entries(t), entries(first)) << "step " << step << ", table " << i;
        ASSERT_EQ(statistics(t), statistics(first)) << "step " << step << ", table " << i;
      }
    }
    // The operations reached what they are meant to exercise.
    EXPECT_GT(hash_get_max_bucket_length(tables[0].get()), 2u);
    // A table that never recycled an overflow cell would have tested too little, so the run must
    // end with some on the free list; likewise the shrinking record must have led to fewer buckets
    // than the largest count seen.
    EXPECT_NE(tables[0]->free_cells, nullptr);
    if (tuning != nullptr) {
      EXPECT_LT(hash_get_n_buckets(tables[0].get()), largest);
    }
  }
}

// ---- Keyed tables ----

namespace impl = portkit::hash_impl;

// Records keyed by their first word, and the callbacks a caller would write
// for them: tables with these take the general search.
struct record {
  uint64_t key;
  int payload;
};
size_t record_hasher(const void *e, size_t n) { return static_cast<const record *>(e)->key % n; }
bool record_equal(const void *a, const void *b) {
  return static_cast<const record *>(a)->key == static_cast<const record *>(b)->key;
}

// The seam against the general functions on equivalent tables, both kinds,
// through growth and with deletions and clears between: every result, the
// matched entry, the iteration order and the counters agree; a keyed table
// whose callbacks were swapped is still answered right.
TEST(HashKeyed, AgreesWithTheGeneralFunctions) {
  std::mt19937_64 gen(35);
  std::vector<record> records(1500);
  for (size_t i = 0; i < records.size(); ++i)
    records[i] = {i < 1000 ? gen() % 2000 : (gen() | uint64_t{1} << 63), static_cast<int>(i)};
  table_ptr seam(checked::hash_initialize(0, nullptr, impl::first_word_hasher,
                                          impl::first_word_equal, nullptr));
  table_ptr general(checked::hash_initialize(0, nullptr, record_hasher, record_equal, nullptr));
  table_ptr numbers = value_table(0, nullptr, impl::value_hasher);
  table_ptr plain = value_table(0);
  for (int step = 0; step < 6000; ++step) {
    const record *r = &records[gen() % records.size()];
    const void *n = V(r->key | 1);
    const unsigned roll = gen() % 100;
    if (roll < 60) {
      const void *m1 = nullptr, *m2 = nullptr;
      const int a = impl::keyed_insert<impl::first_word_entries>(seam.get(), r, &m1);
      ASSERT_EQ(a, checked::hash_insert_if_absent(general.get(), r, &m2)) << step;
      ASSERT_EQ(m1, m2) << step;
      checked::expect_sound(seam.get());
      const int b = impl::keyed_insert<impl::number_entries>(numbers.get(), n, nullptr);
      ASSERT_EQ(b, checked::hash_insert_if_absent(plain.get(), n, nullptr)) << step;
      checked::expect_sound(numbers.get());
    } else if (roll < 85) {
      ASSERT_EQ(impl::keyed_lookup<impl::first_word_entries>(seam.get(), r),
                hash_lookup(general.get(), r))
          << step;
      ASSERT_EQ(impl::keyed_lookup<impl::number_entries>(numbers.get(), n),
                hash_lookup(plain.get(), n))
          << step;
    } else {
      ASSERT_EQ(checked::hash_delete(seam.get(), r), checked::hash_delete(general.get(), r));
      ASSERT_EQ(checked::hash_delete(numbers.get(), n), checked::hash_delete(plain.get(), n));
    }
    if (step == 1500 || step == 3000) {
      for (hash_table *t : {seam.get(), general.get(), numbers.get(), plain.get()})
        checked::hash_clear(t);
    }
  }
  auto entries = [](const hash_table *t) {
    std::vector<void *> v(hash_get_n_entries(t));
    v.resize(hash_get_entries(t, v.data(), v.size()));
    return v;
  };
  EXPECT_GT(hash_get_n_entries(seam.get()), 500u);
  EXPECT_EQ(entries(seam.get()), entries(general.get()));
  EXPECT_EQ(statistics(seam.get()), statistics(general.get()));
  EXPECT_EQ(entries(numbers.get()), entries(plain.get()));
  EXPECT_EQ(statistics(numbers.get()), statistics(plain.get()));

  // Swapped callbacks: the general path, with the same answers.
  seam->hasher = record_hasher;
  numbers->comparator = [](const void *a, const void *b) { return a == b; };
  for (const record &r : records) {
    ASSERT_EQ(impl::keyed_lookup<impl::first_word_entries>(seam.get(), &r),
              hash_lookup(general.get(), &r));
    const void *n = V(r.key | 1);
    ASSERT_EQ(impl::keyed_lookup<impl::number_entries>(numbers.get(), n),
              hash_lookup(plain.get(), n));
  }
}

// keyed_insert fails as hash_insert_if_absent does: -1 with ENOMEM and the
// table as it was, whether the growth or a cell could not be had.
TEST(HashKeyed, InsertionFailureLeavesTheTableAsItWas) {
  for (const bool growing : {false, true}) {
    auto setup = [growing] {
      table_ptr t = value_table(10, nullptr, impl::value_hasher);
      // 13 buckets, 10 in use, and 8 overflow cells, which fill the first
      // block; or 11 in use, where the next absent entry grows the table.
      for (uintptr_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19, 20, 21})
        EXPECT_EQ(impl::keyed_insert<impl::number_entries>(t.get(), V(v), nullptr), 1);
      if (growing) {
        EXPECT_EQ(checked::hash_insert_if_absent(t.get(), V(11), nullptr), 1);
      }
      return take(std::move(t));
    };
    auto op = [](snapshot &s) {
      return impl::keyed_insert<impl::number_entries>(s.table.get(), V(27), nullptr);
    };
    auto verify = [](snapshot &s, int result, bool hit) {
      checked::expect_sound(s.table.get());
      if (hit) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, ENOMEM);
        expect_unchanged(s);
      } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(hash_lookup(s.table.get(), V(27)), V(27));
      }
    };
    EXPECT_GE(alloc_fail::sweep(setup, op, verify), 1) << growing;
  }
}

} // namespace
