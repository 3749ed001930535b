// Internal: the implementations behind memcasecmp, so that tests can run
// each of them against the byte loop whatever the processor running the
// tests would pick. Not installed.
#ifndef PORTKIT_INTERNAL_MEMCASECMP_SEAM_H
#define PORTKIT_INTERNAL_MEMCASECMP_SEAM_H

#include <stddef.h>

#include "cpu-features.h"

namespace portkit::memcasecmp_impl {

// Each is memcasecmp; none reads a byte outside the two arrays.
// A byte at a time through the locale's toupper table: the definition.
int byte_loop(const void *s1, const void *s2, size_t n);
#if PORTKIT_X86_VECTORS
// SSE2 vectors for arrays of 16 bytes and more: from 33 to 64 bytes those
// that memcasecmp runs on a processor without AVX2.
int sse2(const void *s1, const void *s2, size_t n);
// AVX2 vectors for arrays of 32 bytes and more, as memcasecmp runs them
// from 33 bytes on; call only when portkit::have_avx2().
int avx2(const void *s1, const void *s2, size_t n);
#endif

} // namespace portkit::memcasecmp_impl

#endif
