// Internal: the case of ASCII letters, sixteen or thirty-two bytes at a
// time, for the vector paths of the case-insensitive comparisons.
#ifndef PORTKIT_INTERNAL_ASCII_CASE_H
#define PORTKIT_INTERNAL_ASCII_CASE_H

#include <immintrin.h>

namespace portkit::ascii_case {

// Lanes of A that hold an ASCII letter: (a | 0x20) - 'a' below 26, moved to
// start at -128 and compared signed.
inline __m128i letters(__m128i a) {
  const __m128i shifted =
      _mm_add_epi8(_mm_or_si128(a, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x80 - 'a'));
  return _mm_cmpgt_epi8(_mm_set1_epi8(-128 + 26), shifted);
}

// Lanes where A and B are the same byte or the two cases of one ASCII
// letter.
inline __m128i fold_alike(__m128i a, __m128i b) {
  const __m128i x = _mm_xor_si128(a, b);
  const __m128i cased = _mm_and_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(0x20)), letters(a));
  return _mm_or_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()), cased);
}

__attribute__((target("avx2"))) inline __m256i letters(__m256i a) {
  const __m256i shifted =
      _mm256_add_epi8(_mm256_or_si256(a, _mm256_set1_epi8(0x20)), _mm256_set1_epi8(0x80 - 'a'));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 26), shifted);
}

__attribute__((target("avx2"))) inline __m256i fold_alike(__m256i a, __m256i b) {
  const __m256i x = _mm256_xor_si256(a, b);
  const __m256i cased = _mm256_and_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(0x20)), letters(a));
  return _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()), cased);
}

// The constants of residue_with, for a call that runs the test once or
// twice, where building them in registers would cost more than the test
// itself: the case bit, the shift that moves 'a' to -128, and the bound.
struct alignas(32) case_constants {
  unsigned char case_bit[32], shift[32], limit[32];
};
inline constexpr case_constants kCaseConstants = [] {
  case_constants k{};
  for (int i = 0; i < 32; ++i) {
    k.case_bit[i] = 0x20;
    k.shift[i] = 0x80 - 'a';
    k.limit[i] = static_cast<unsigned char>(-128 + 26);
  }
  return k;
}();

// kCaseConstants as three vectors, read from memory where they are used,
// not rebuilt in registers.
inline const __m256i *case_constants_in_memory() {
  const case_constants *k = &kCaseConstants;
  __asm__("" : "+r"(k));
  return reinterpret_cast<const __m256i *>(k);
}

// The difference of the 32 bytes at P1 and P2 with the case bit cleared
// where the first holds an ASCII letter: zero exactly where they fold alike
// by ASCII case. K is case_constants_in_memory(). Not instrumented, like
// the string comparisons' entries that read past a terminator within its
// page through it.
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] __attribute__((target("avx2"))) inline __m256i
residue_with(const __m256i *k, const unsigned char *p1, const unsigned char *p2) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p1));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p2));
  const __m256i case_bit = _mm256_load_si256(k);
  const __m256i letter =
      _mm256_cmpgt_epi8(_mm256_load_si256(k + 2),
                        _mm256_add_epi8(_mm256_or_si256(a, case_bit), _mm256_load_si256(k + 1)));
  return _mm256_andnot_si256(_mm256_and_si256(letter, case_bit), _mm256_xor_si256(a, b));
}

} // namespace portkit::ascii_case

#endif
