#include "memchr2.h"

#include <stdint.h>
#include <string.h>

#include "internal/stream-reading/memchr2-seam.h"

#if PORTKIT_X86_VECTORS
#include <immintrin.h>
#endif

namespace portkit::memchr2_impl {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// Nonzero exactly when some byte of W is 0. The lowest set bit marks the
// least significant zero byte: borrows only run towards more significant
// bytes, where they may flag a byte that is not zero.
constexpr uint64_t zero_bytes(uint64_t w) { return (w - kOnes) & ~w & kHighs; }

static_assert(zero_bytes(0x1122330044556677u) == 0x0000008000000000u);
static_assert(zero_bytes(0x0101010101010101u) == 0);

// The 8 bytes at P as a word whose least significant byte is the first in
// memory, whatever the byte order, so that zero_bytes' lowest flag is the
// first match and a false flag can only follow it.
inline uint64_t load_first_low(const unsigned char *p) {
  uint64_t w;
  memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

void *at(const unsigned char *p) { return const_cast<unsigned char *>(p); }

#if PORTKIT_X86_VECTORS

// The vector paths: every load lies inside [block, block + n). After an
// unaligned first vector, aligned vectors follow; the last vector is an
// unaligned one ending at the block's end, overlapping bytes that are
// already known not to match, so its first match is the block's first.

__m128i match16(const unsigned char *q, __m128i v1, __m128i v2, bool aligned) {
  const auto *src = reinterpret_cast<const __m128i *>(q);
  const __m128i x = aligned ? _mm_load_si128(src) : _mm_loadu_si128(src);
  return _mm_or_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(x, v2));
}

unsigned mask16(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

// What the AVX2 loop looks for in a vector, as a mask of matching bytes.
// Either of any two bytes: two comparisons.
struct either_byte {
  __m256i v1, v2;
  __attribute__((target("avx2"))) either_byte(unsigned char u1, unsigned char u2)
      : v1(_mm256_set1_epi8(static_cast<char>(u1))), v2(_mm256_set1_epi8(static_cast<char>(u2))) {}
  __attribute__((target("avx2"))) __m256i operator()(__m256i x) const {
    return _mm256_or_si256(_mm256_cmpeq_epi8(x, v1), _mm256_cmpeq_epi8(x, v2));
  }
};

// Either of two bytes below 0x80 with different low nibbles: one table
// lookup by the byte's low nibble and one comparison. The table holds each
// byte at its own low nibble and, at every other nibble K, K ^ 1, whose low
// nibble is not K: no byte that looks it up equals it. A byte from 0x80 up
// looks up 0 (the shuffle's rule), which it does not equal either.
struct nibble_table {
  __m256i table;
  static __attribute__((target("avx2"))) __m256i make(unsigned char u1, unsigned char u2) {
    const __m256i nibble = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0,
                                            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i b1 = _mm256_set1_epi8(static_cast<char>(u1));
    const __m256i b2 = _mm256_set1_epi8(static_cast<char>(u2));
    const __m256i low = _mm256_set1_epi8(15);
    __m256i t = _mm256_xor_si256(nibble, _mm256_set1_epi8(1));
    t = _mm256_blendv_epi8(t, b1, _mm256_cmpeq_epi8(nibble, _mm256_and_si256(b1, low)));
    return _mm256_blendv_epi8(t, b2, _mm256_cmpeq_epi8(nibble, _mm256_and_si256(b2, low)));
  }
  __attribute__((target("avx2"))) nibble_table(unsigned char u1, unsigned char u2)
      : table(make(u1, u2)) {}
  __attribute__((target("avx2"))) __m256i operator()(__m256i x) const {
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, x), x);
  }
};

template <class Match>
__attribute__((target("avx2"))) inline __m256i match32(const unsigned char *q, const Match &match,
                                                       bool aligned) {
  const auto *src = reinterpret_cast<const __m256i *>(q);
  __m256i x = aligned ? _mm256_load_si256(src) : _mm256_loadu_si256(src);
  // One load a vector: the compiler would fold the load into both uses,
  // reading each vector twice, and with the table lookup the loop is then
  // bound by its loads (measured: the table alone gains nothing).
  __asm__("" : "+x"(x));
  return match(x);
}

__attribute__((target("avx2"))) inline uint32_t mask32(__m256i m) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(m));
}

// 32 to 64 bytes: the first and the last vector, overlapping unless N is
// 64, with the match whose set-up is shortest.
__attribute__((target("avx2"))) void *avx2_short(const unsigned char *p, unsigned char u1,
                                                 unsigned char u2, size_t n) {
  const either_byte match(u1, u2);
  if (const uint32_t m = mask32(match32(p, match, false))) return at(p + __builtin_ctz(m));
  const unsigned char *const last = p + n - 32;
  if (const uint32_t m = mask32(match32(last, match, false))) return at(last + __builtin_ctz(m));
  return nullptr;
}

// More than 64 bytes.
template <class Match>
__attribute__((target("avx2"))) void *avx2_with(const unsigned char *p, const Match &match,
                                                size_t n) {
  const unsigned char *const end = p + n;
  if (const uint32_t m = mask32(match32(p, match, false))) return at(p + __builtin_ctz(m));
  const auto *q = reinterpret_cast<const unsigned char *>((reinterpret_cast<uintptr_t>(p) + 32) &
                                                          ~uintptr_t{31});
  for (; end - q >= 128; q += 128) {
    const __m256i m0 = match32(q, match, true), m1 = match32(q + 32, match, true);
    const __m256i m2 = match32(q + 64, match, true), m3 = match32(q + 96, match, true);
    if (mask32(_mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3))) == 0) continue;
    const uint64_t lo = mask32(m0) | uint64_t{mask32(m1)} << 32;
    if (lo != 0) return at(q + __builtin_ctzll(lo));
    const uint64_t hi = mask32(m2) | uint64_t{mask32(m3)} << 32;
    return at(q + 64 + __builtin_ctzll(hi));
  }
  for (; end - q >= 32; q += 32)
    if (const uint32_t m = mask32(match32(q, match, true))) return at(q + __builtin_ctz(m));
  if (q < end) {
    if (const uint32_t m = mask32(match32(end - 32, match, false)))
      return at(end - 32 + __builtin_ctz(m));
  }
  return nullptr;
}

#endif

} // namespace

void *words(const void *block, unsigned char u1, unsigned char u2, size_t n) {
  const auto *p = static_cast<const unsigned char *>(block);
  for (; n > 0 && reinterpret_cast<uintptr_t>(p) % 8 != 0; ++p, --n)
    if (*p == u1 || *p == u2) return at(p);
  const uint64_t r1 = kOnes * u1, r2 = kOnes * u2;
  for (; n >= 8; p += 8, n -= 8) {
    const uint64_t w = load_first_low(p);
    const uint64_t hits = zero_bytes(w ^ r1) | zero_bytes(w ^ r2);
    if (hits != 0) return at(p + __builtin_ctzll(hits) / 8);
  }
  for (; n > 0; ++p, --n)
    if (*p == u1 || *p == u2) return at(p);
  return nullptr;
}

#if PORTKIT_X86_VECTORS

void *sse2(const void *block, unsigned char u1, unsigned char u2, size_t n) {
  const auto *p = static_cast<const unsigned char *>(block);
  if (n < 16) return words(p, u1, u2, n);
  const unsigned char *const end = p + n;
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(u1));
  const __m128i v2 = _mm_set1_epi8(static_cast<char>(u2));
  if (const unsigned m = mask16(match16(p, v1, v2, false))) return at(p + __builtin_ctz(m));
  const auto *q = reinterpret_cast<const unsigned char *>((reinterpret_cast<uintptr_t>(p) + 16) &
                                                          ~uintptr_t{15});
  for (; end - q >= 64; q += 64) {
    const __m128i m0 = match16(q, v1, v2, true), m1 = match16(q + 16, v1, v2, true);
    const __m128i m2 = match16(q + 32, v1, v2, true), m3 = match16(q + 48, v1, v2, true);
    if (mask16(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) == 0) continue;
    const uint64_t bits = mask16(m0) | uint64_t{mask16(m1)} << 16 | uint64_t{mask16(m2)} << 32 |
                          uint64_t{mask16(m3)} << 48;
    return at(q + __builtin_ctzll(bits));
  }
  for (; end - q >= 16; q += 16)
    if (const unsigned m = mask16(match16(q, v1, v2, true))) return at(q + __builtin_ctz(m));
  if (q < end) {
    if (const unsigned m = mask16(match16(end - 16, v1, v2, false)))
      return at(end - 16 + __builtin_ctz(m));
  }
  return nullptr;
}

__attribute__((target("avx2"))) void *avx2(const void *block, unsigned char u1, unsigned char u2,
                                           size_t n) {
  const auto *p = static_cast<const unsigned char *>(block);
  if (n < 32) return sse2(p, u1, u2, n);
  if (n <= 64) return avx2_short(p, u1, u2, n);
  return avx2_with(p, either_byte(u1, u2), n);
}

bool nibbles_apply(unsigned char u1, unsigned char u2) {
  return u1 < 0x80 && u2 < 0x80 && (u1 & 15) != (u2 & 15);
}

__attribute__((target("avx2"))) void *avx2_nibbles(const void *block, unsigned char u1,
                                                   unsigned char u2, size_t n) {
  const auto *p = static_cast<const unsigned char *>(block);
  if (n < 32) return sse2(p, u1, u2, n);
  if (n <= 64) return avx2_short(p, u1, u2, n);
  return avx2_with(p, nibble_table(u1, u2), n);
}

#endif

} // namespace portkit::memchr2_impl

void *memchr2(const void *block, int c1, int c2, size_t n) {
  namespace impl = portkit::memchr2_impl;
  const auto u1 = static_cast<unsigned char>(c1);
  const auto u2 = static_cast<unsigned char>(c2);
  if (u1 == u2) return const_cast<void *>(memchr(block, u1, n));
#if PORTKIT_X86_VECTORS
  if (!portkit::have_avx2()) return impl::sse2(block, u1, u2, n);
  return impl::nibbles_apply(u1, u2) ? impl::avx2_nibbles(block, u1, u2, n)
                                     : impl::avx2(block, u1, u2, n);
#else
  return impl::words(block, u1, u2, n);
#endif
}
