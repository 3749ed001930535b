// Test seam of memchr2: the implementations behind it, so that tests can
// run each of them whatever the processor running the tests would pick.
// Internal: not installed, not part of the API.
#ifndef PORTKIT_INTERNAL_MEMCHR2_SEAM_H
#define PORTKIT_INTERNAL_MEMCHR2_SEAM_H

#include <stddef.h>

#include "../text/cpu-features.h"

namespace portkit::memchr2_impl {

// Each is memchr2 for two different bytes U1 and U2; none reads a byte
// outside the block.
// Eight bytes a step with a word test, after single bytes up to alignment.
void *words(const void *block, unsigned char u1, unsigned char u2, size_t n);
#if PORTKIT_X86_VECTORS
// SSE2 vectors for blocks of 16 bytes and more.
void *sse2(const void *block, unsigned char u1, unsigned char u2, size_t n);
// AVX2 vectors for blocks of 32 bytes and more; call only when portkit::have_avx2().
void *avx2(const void *block, unsigned char u1, unsigned char u2, size_t n);
// Whether avx2_nibbles takes U1 and U2: both below 0x80, with different low
// nibbles (newline and carriage return, for one).
bool nibbles_apply(unsigned char u1, unsigned char u2);
// avx2 with one table lookup a vector in place of a second comparison; only
// where nibbles_apply, and only when portkit::have_avx2().
void *avx2_nibbles(const void *block, unsigned char u1, unsigned char u2, size_t n);
#endif

} // namespace portkit::memchr2_impl

#endif
