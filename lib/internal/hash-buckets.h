// The hash module's bucket arithmetic, shared with the modules built on it
// and with the unit tests: bucket counts (which tests cannot observe through
// tables of the sizes where they matter), the division-free bucket index,
// the hasher for entries that are numbers (di-set uses it), and the check of
// a table's invariants. Internal: not installed, not part of the API.
#ifndef PORTKIT_INTERNAL_HASH_BUCKETS_H
#define PORTKIT_INTERNAL_HASH_BUCKETS_H

#include <stddef.h>
#include <stdint.h>

#include <portkit/hash.h>

namespace portkit::hash_impl {

// Whether the odd number C (at least 11) is prime.
bool is_prime(uint64_t c);

// The bucket count for CANDIDATE under TUNING, or 0 when there is none.
size_t compute_bucket_size(size_t candidate, const hash_tuning *tuning);

// A hasher for entries that are numbers rather than pointers: the value
// modulo the bucket count. The table recognises it, as it does its default
// hasher, and computes its index without a division.
size_t value_hasher(const void *entry, size_t n_buckets);

// The division-free reduction behind both: RECIPROCAL is reciprocal(N), and
// reduce(V, N, reciprocal(N)) is V % N for every 64-bit V and every N from 1
// to 2^63.
//
// The quotient estimate q = floor(V * R / 2^64) with R = floor((2^64 - 1) / N)
// is never above V / N and, since R > 2^64 / N - 1, falls short of it by
// less than V / 2^64 < 1: it is the quotient or one less. So V - q * N is the
// remainder or the remainder plus N, and one subtraction settles it.
inline uint64_t reciprocal(size_t n_buckets) { return UINT64_MAX / n_buckets; }

inline size_t reduce(uint64_t v, size_t n_buckets, uint64_t reciprocal) {
  const auto q = static_cast<uint64_t>((static_cast<unsigned __int128>(v) * reciprocal) >> 64);
  const uint64_t r = v - q * n_buckets;
  // Without a branch: which way it goes is as good as random, and a
  // mispredicted one would stall the lookups overlapping behind it.
  return static_cast<size_t>(r - (n_buckets & -static_cast<uint64_t>(r >= n_buckets)));
}

// The default hasher's index computed that way; equal to the default
// hasher's own result.
size_t default_index(const void *entry, size_t n_buckets);

// Null when TABLE holds every invariant stated at the top of hash.cc, else
// the first one found broken, in words. Reads the whole table and calls its
// hasher and comparator: for tests, after every change and every failure.
const char *broken_invariant(const hash_table *table);

} // namespace portkit::hash_impl

#endif
