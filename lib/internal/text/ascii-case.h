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

} // namespace portkit::ascii_case

#endif
