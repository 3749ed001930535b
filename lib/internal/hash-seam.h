// Test seam of the hash module: the bucket-count arithmetic, reachable by
// the unit tests, which cannot observe it through tables of the sizes where
// it matters. Internal: not installed, not part of the API.
#ifndef PORTKIT_INTERNAL_HASH_SEAM_H
#define PORTKIT_INTERNAL_HASH_SEAM_H

#include <stddef.h>
#include <stdint.h>

#include <portkit/hash.h>

namespace portkit::hash_impl {

// Whether the odd number C (at least 11) is prime.
bool is_prime(uint64_t c);

// The bucket count for CANDIDATE under TUNING, or 0 when there is none.
size_t compute_bucket_size(size_t candidate, const hash_tuning *tuning);

} // namespace portkit::hash_impl

#endif
