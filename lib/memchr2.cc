#include "memchr2.h"

#include <immintrin.h>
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

// Long runs go by vectors, on aligned loads that lie wholly inside the
// block. SSE2 is part of every x86-64; AVX2, where the processor has it,
// doubles the width. A call made before this is set takes SSE2.
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool have_avx2 = cpu_has_avx2();

// Scans 128 bytes a step while at least 128 remain, from a 32-byte aligned
// P; returns the first match, or null with P and N advanced past the part
// scanned.
__attribute__((target("avx2"))) inline __m256i match32(const unsigned char *q, __m256i v1,
                                                       __m256i v2) {
  const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i *>(q));
  return _mm256_or_si256(_mm256_cmpeq_epi8(x, v1), _mm256_cmpeq_epi8(x, v2));
}

__attribute__((target("avx2"))) const unsigned char *
scan_avx2(const unsigned char *&p, size_t &n, unsigned char u1, unsigned char u2) {
  const __m256i v1 = _mm256_set1_epi8(static_cast<char>(u1));
  const __m256i v2 = _mm256_set1_epi8(static_cast<char>(u2));
  for (; n >= 128; p += 128, n -= 128) {
    const __m256i m0 = match32(p, v1, v2), m1 = match32(p + 32, v1, v2);
    const __m256i m2 = match32(p + 64, v1, v2), m3 = match32(p + 96, v1, v2);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
    if (_mm256_movemask_epi8(any) == 0) continue;
    const uint64_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(m0)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m1))) << 32;
    if (lo != 0) return p + __builtin_ctzll(lo);
    const uint64_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(m2)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m3))) << 32;
    return p + 64 + __builtin_ctzll(hi);
  }
  return nullptr;
}

// The same with SSE2, 64 bytes a step from a 16-byte aligned P.
const unsigned char *scan_sse2(const unsigned char *&p, size_t &n, unsigned char u1,
                               unsigned char u2) {
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(u1));
  const __m128i v2 = _mm_set1_epi8(static_cast<char>(u2));
  auto match = [&](const unsigned char *q) {
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i *>(q));
    return _mm_or_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(x, v2));
  };
  for (; n >= 64; p += 64, n -= 64) {
    const __m128i m0 = match(p), m1 = match(p + 16);
    const __m128i m2 = match(p + 32), m3 = match(p + 48);
    const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
    if (_mm_movemask_epi8(any) == 0) continue;
    const uint64_t bits = static_cast<uint32_t>(_mm_movemask_epi8(m0)) |
                          static_cast<uint64_t>(_mm_movemask_epi8(m1)) << 16 |
                          static_cast<uint64_t>(_mm_movemask_epi8(m2)) << 32 |
                          static_cast<uint64_t>(_mm_movemask_epi8(m3)) << 48;
    return p + __builtin_ctzll(bits);
  }
  return nullptr;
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
  const bool wide = have_avx2;
  while (n >= 8) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    const unsigned char *hit = nullptr;
    if (wide && n >= 128 && at % 32 == 0) hit = scan_avx2(p, n, u1, u2);
    // SSE2 takes the whole run without AVX2, and a 64..127-byte rest with it.
    else if (n >= 64 && at % 16 == 0 && (!wide || n < 128)) hit = scan_sse2(p, n, u1, u2);
    if (hit != nullptr) return const_cast<unsigned char *>(hit);
    if (n < 8) break;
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
