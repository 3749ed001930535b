// The hash module's bucket arithmetic, shared with the modules built on it
// and with the unit tests: bucket counts (which tests cannot observe through
// tables of the sizes where they matter), the division-free bucket index
// (which needs no helper of the compiler's run-time library on any target),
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

// The high half of the 128-bit product A * B. With a 128-bit type this is
// one widening multiplication; elsewhere (the 32-bit targets) it is built
// from 32-bit halves. Neither calls a helper of the compiler's run-time
// library, which a 128-bit division or remainder would.
inline uint64_t mul_high(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
#else
  const uint64_t a_lo = a & UINT32_MAX, a_hi = a >> 32, b_lo = b & UINT32_MAX, b_hi = b >> 32;
  const uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi;
  // The middle column: three terms below 2^32 each, so no overflow.
  const uint64_t middle = (lo_lo >> 32) + (hi_lo & UINT32_MAX) + (lo_hi & UINT32_MAX);
  return a_hi * b_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32);
#endif
}

// The division-free reduction behind both: RECIPROCAL is reciprocal(N), and
// reduce(V, N, reciprocal(N)) is V % N for every 64-bit V and every N from 1
// to 2^63.
//
// The quotient estimate q = floor(V * R / 2^64) with R = floor((2^64 - 1) / N)
// is never above V / N and, since R > 2^64 / N - 1, falls short of it by
// less than V / 2^64 < 1: it is the quotient or one less. So V - q * N is the
// remainder or the remainder plus N, and one subtraction settles it.
//
// Where size_t has 32 bits, a 64-bit division is a call into the compiler's
// run-time library; there the quotient is the 32-bit division of the high
// half followed by long division, bit by bit, of the low one (R's high half
// is below 2^32, and the running remainder below N < 2^32).
inline uint64_t reciprocal(size_t n_buckets) {
#if SIZE_MAX > UINT32_MAX
  return UINT64_MAX / n_buckets;
#else
  const uint32_t n = n_buckets;
  uint64_t quotient = static_cast<uint64_t>(UINT32_MAX / n) << 32;
  uint64_t remainder = UINT32_MAX % n;
  for (int bit = 31; bit >= 0; --bit) {
    remainder = remainder << 1 | 1;
    if (remainder >= n) {
      remainder -= n;
      quotient |= uint64_t{1} << bit;
    }
  }
  return quotient;
#endif
}

inline size_t reduce(uint64_t v, size_t n_buckets, uint64_t reciprocal) {
  const uint64_t q = mul_high(v, reciprocal);
  const uint64_t r = v - q * n_buckets;
  // Without a branch: which way it goes is as good as random, and a
  // mispredicted one would stall the lookups overlapping behind it.
  return static_cast<size_t>(r - (n_buckets & -static_cast<uint64_t>(r >= n_buckets)));
}

// V % N_BUCKETS, by a division where size_t is as wide as V and through
// the reciprocal where it is not.
inline size_t remainder(uint64_t v, size_t n_buckets) {
#if SIZE_MAX > UINT32_MAX
  return static_cast<size_t>(v % n_buckets);
#else
  return reduce(v, n_buckets, reciprocal(n_buckets));
#endif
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
