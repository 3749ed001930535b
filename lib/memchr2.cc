#include "memchr2.h"

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// Nonzero exactly when some byte of W is 0. The lowest set bit marks the
// first zero byte (little-endian): borrows only run towards higher bytes.
constexpr uint64_t zero_bytes(uint64_t w) { return (w - kOnes) & ~w & kHighs; }

static_assert(zero_bytes(0x1122330044556677u) == 0x0000008000000000u);
static_assert(zero_bytes(0x0101010101010101u) == 0);

const unsigned char *in_word(const unsigned char *p, uint64_t hits) {
  return p + __builtin_ctzll(hits) / 8;
}

} // namespace

void *memchr2(const void *block, int c1, int c2, size_t n) {
  const auto u1 = static_cast<unsigned char>(c1);
  const auto u2 = static_cast<unsigned char>(c2);
  if (u1 == u2) return const_cast<void *>(memchr(block, u1, n));

  const auto *p = static_cast<const unsigned char *>(block);
  for (; n > 0 && reinterpret_cast<uintptr_t>(p) % 8 != 0; ++p, --n)
    if (*p == u1 || *p == u2) return const_cast<unsigned char *>(p);

  const uint64_t r1 = kOnes * u1, r2 = kOnes * u2;
  while (n >= 8) {
    // Long runs go 64 bytes a step with SSE2 (part of every x86-64), still
    // on aligned loads that lie wholly inside the block.
    if (n >= 64 && reinterpret_cast<uintptr_t>(p) % 16 == 0) {
      const __m128i v1 = _mm_set1_epi8(static_cast<char>(u1));
      const __m128i v2 = _mm_set1_epi8(static_cast<char>(u2));
      auto match = [&](const unsigned char *q) {
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i *>(q));
        return _mm_or_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(x, v2));
      };
      do {
        const __m128i m0 = match(p), m1 = match(p + 16);
        const __m128i m2 = match(p + 32), m3 = match(p + 48);
        const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
        if (_mm_movemask_epi8(any) != 0) {
          const uint64_t lo = static_cast<uint32_t>(_mm_movemask_epi8(m0)) |
                              static_cast<uint64_t>(_mm_movemask_epi8(m1)) << 16 |
                              static_cast<uint64_t>(_mm_movemask_epi8(m2)) << 32 |
                              static_cast<uint64_t>(_mm_movemask_epi8(m3)) << 48;
          return const_cast<unsigned char *>(p + __builtin_ctzll(lo));
        }
        p += 64;
        n -= 64;
      } while (n >= 64);
      continue;
    }
    uint64_t w;
    memcpy(&w, p, sizeof w);
    const uint64_t hits = zero_bytes(w ^ r1) | zero_bytes(w ^ r2);
    if (hits != 0) return const_cast<unsigned char *>(in_word(p, hits));
    p += 8;
    n -= 8;
  }
  for (; n > 0; ++p, --n)
    if (*p == u1 || *p == u2) return const_cast<unsigned char *>(p);
  return nullptr;
}
