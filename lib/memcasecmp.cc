#include "memcasecmp.h"
#include "internal/text/locale-cache.h"
#include "internal/text/memcasecmp-seam.h"

#include <ctype.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>

#if PORTKIT_X86_VECTORS
#include <immintrin.h>

#include "internal/text/ascii-case.h"
#endif

namespace portkit::memcasecmp_impl {

namespace {

// The locale's upper case of byte C, as toupper gives it.
inline unsigned char upper(const int32_t *table, unsigned char c) {
  return static_cast<unsigned char>(table[c]);
}

#if PORTKIT_X86_VECTORS

// The vector paths rest on one fact that holds whatever the table says: two
// equal bytes fold alike. Two bytes that differ only in the 0x20 bit of an
// ASCII letter fold alike too when the table folds each letter's two cases
// alike, which is checked against the table itself on every call (a Turkish
// table, where 'i' and 'I' fold apart, fails it and the call takes the byte
// loop). Any other difference is settled by the table at that position. So
// the result is the byte loop's in every locale; the vectors only skip runs
// that it would find equal.
bool letter_cases_fold_alike(const int32_t *table) {
  // 'A'..'Z' against 'a'..'z': 26 entries as seven vectors of four, the
  // last overlapping the one before.
  const auto *upper_half = reinterpret_cast<const __m128i_u *>(table + 'A');
  const auto *lower_half = reinterpret_cast<const __m128i_u *>(table + 'a');
  __m128i same = _mm_set1_epi32(-1);
  for (int k = 0; k < 6; ++k)
    same = _mm_and_si128(
        same, _mm_cmpeq_epi32(_mm_loadu_si128(upper_half + k), _mm_loadu_si128(lower_half + k)));
  same = _mm_and_si128(
      same, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i_u *>(table + 'Z' - 3)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(table + 'z' - 3))));
  return _mm_movemask_epi8(same) == 0xffff;
}

// letter_cases_fold_alike(TABLE), kept for the tables met on the global
// locale, with each thread's last one at hand (see internal/locale-cache.h:
// the answer is read from the table itself). A table of a locale of the
// thread's own is checked afresh in each call.
PORTKIT_HOT_THREAD_VARIABLE portkit::locale_cache::cache<bool> known;

[[gnu::noinline]] bool letter_cases_fold_alike_learnt(const int32_t *table) {
  const bool *alike =
      known.learn_thread(table, [table](bool &a) { a = letter_cases_fold_alike(table); });
  return alike != nullptr ? *alike : letter_cases_fold_alike(table);
}

inline bool letter_cases_fold_alike_cached(const int32_t *table) {
  if (known.has(table)) [[likely]]
    return known.facts();
  return letter_cases_fold_alike_learnt(table);
}

#endif

inline const int32_t *toupper_table() { return *portkit::locale_cache::slots().upper; }

// The byte loop with the thread's toupper TABLE.
inline int byte_loop_with(const int32_t *table, const void *vs1, const void *vs2, size_t n) {
  const auto *s1 = static_cast<const unsigned char *>(vs1);
  const auto *s2 = static_cast<const unsigned char *>(vs2);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char u1 = upper(table, s1[i]);
    const unsigned char u2 = upper(table, s2[i]);
    if (u1 != u2) return u1 - u2;
  }
  return 0;
}

#if PORTKIT_X86_VECTORS

[[gnu::noinline]] int byte_loop_cold(const void *vs1, const void *vs2, size_t n) {
  return byte_loop(vs1, vs2, n);
}

// Bit i is set where the bytes differ other than by the case of an ASCII
// letter.
inline uint32_t differ16(const unsigned char *p1, const unsigned char *p2) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(p1));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(p2));
  const __m128i same = portkit::ascii_case::fold_alike(a, b);
  return ~static_cast<uint32_t>(_mm_movemask_epi8(same)) & 0xffffu;
}

// The difference of A and B with the 0x20 bit cleared where A is an ASCII
// letter: zero in the lanes that fold alike by the case of ASCII letters.
inline __m128i residue16(__m128i a, __m128i b) {
  const __m128i case_bit = _mm_and_si128(portkit::ascii_case::letters(a), _mm_set1_epi8(0x20));
  return _mm_andnot_si128(case_bit, _mm_xor_si128(a, b));
}

// Whether the bytes at P1 and P2, and at Q1 and Q2, sixteen each, all fold
// alike by the case of ASCII letters.
inline bool residue16_zero(const unsigned char *p1, const unsigned char *p2,
                           const unsigned char *q1, const unsigned char *q2) {
  const auto residue = [](const unsigned char *x1, const unsigned char *x2) {
    return residue16(_mm_loadu_si128(reinterpret_cast<const __m128i_u *>(x1)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(x2)));
  };
  const __m128i either = _mm_or_si128(residue(p1, p2), residue(q1, q2));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) == 0xffff;
}

__attribute__((target("avx2"))) inline __m256i same32(const unsigned char *p1,
                                                      const unsigned char *p2) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p1));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p2));
  return portkit::ascii_case::fold_alike(a, b);
}

// Nonzero bytes where the bytes differ other than by the case of an ASCII
// letter: the difference with the 0x20 bit cleared where A is a letter.
// The same test as same32 in fewer steps, for the loop that only needs to
// know whether there is such a byte.
__attribute__((target("avx2"))) inline __m256i residue32(const unsigned char *p1,
                                                         const unsigned char *p2) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p1));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p2));
  const __m256i case_bit =
      _mm256_and_si256(portkit::ascii_case::letters(a), _mm256_set1_epi8(0x20));
  return _mm256_andnot_si256(case_bit, _mm256_xor_si256(a, b));
}

__attribute__((target("avx2"))) inline uint32_t differ32(const unsigned char *p1,
                                                         const unsigned char *p2) {
  return ~static_cast<uint32_t>(_mm256_movemask_epi8(same32(p1, p2)));
}

// Walks the arrays a vector of WIDTH bytes at a time with DIFFER. KNOWN is
// the length of the prefix already known to fold alike; a vector that would
// run past the end is moved back to end there, and the bits of the bytes it
// shares with the known prefix are dropped.
template <size_t Width, uint32_t (*Differ)(const unsigned char *, const unsigned char *)>
[[gnu::always_inline]] inline int walk(const unsigned char *p1, const unsigned char *p2, size_t n,
                                       const int32_t *table, size_t known) {
  while (known < n) {
    const size_t at = n - known < Width ? n - Width : known;
    const uint32_t bad = Differ(p1 + at, p2 + at) & (~uint32_t{0} << (known - at));
    if (bad == 0) {
      known = at + Width;
      continue;
    }
    const size_t i = at + static_cast<size_t>(__builtin_ctz(bad));
    const unsigned char u1 = upper(table, p1[i]), u2 = upper(table, p2[i]);
    if (u1 != u2) return u1 - u2;
    known = i + 1;
  }
  return 0;
}

#endif

} // namespace

int byte_loop(const void *vs1, const void *vs2, size_t n) {
  return byte_loop_with(toupper_table(), vs1, vs2, n);
}

#if PORTKIT_X86_VECTORS

namespace {

// The walks from KNOWN on, the bytes before it known to fold alike.
[[gnu::noinline]] int walk16(const unsigned char *p1, const unsigned char *p2, size_t n,
                             const int32_t *table, size_t known) {
  return walk<16, differ16>(p1, p2, n, table, known);
}

__attribute__((target("avx2"))) int avx2_walk(const unsigned char *p1, const unsigned char *p2,
                                              size_t n, const int32_t *table, size_t known) {
  // Two vectors at a time while they find nothing to look at.
  for (; n - known >= 64; known += 64) {
    const __m256i either = _mm256_or_si256(residue32(p1 + known, p2 + known),
                                           residue32(p1 + known + 32, p2 + known + 32));
    if (!_mm256_testz_si256(either, either)) break;
  }
  // Fewer than 64 bytes left after runs that fold alike: the last two
  // vectors, overlapping bytes already known to fold alike, settle arrays
  // that fold alike throughout without the walk's masks.
  if (n - known < 64 && n >= 64 && known < n) {
    const __m256i either =
        _mm256_or_si256(residue32(p1 + n - 64, p2 + n - 64), residue32(p1 + n - 32, p2 + n - 32));
    if (_mm256_testz_si256(either, either)) return 0;
  }
  return walk<32, differ32>(p1, p2, n, table, known);
}

// The 32-byte walk from KNOWN, out of line: the callers below then keep
// their few registers and save none.
[[gnu::noinline]] __attribute__((target("avx2"))) int walk32(const unsigned char *p1,
                                                             const unsigned char *p2, size_t n,
                                                             const int32_t *table, size_t known) {
  return walk<32, differ32>(p1, p2, n, table, known);
}

// 33 to 64 bytes: the first and the last vector, overlapping unless N is
// 64. The first is looked at first: arrays that differ mostly do so in it.
[[gnu::noinline]] __attribute__((target("avx2"))) int
avx2_up_to_two_vectors(const unsigned char *p1, const unsigned char *p2, size_t n,
                       const int32_t *table) {
  const __m256i *v = portkit::ascii_case::case_constants_in_memory();
  const __m256i zero = _mm256_setzero_si256();
  const uint32_t bad = ~static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(portkit::ascii_case::residue_with(v, p1, p2), zero)));
  if (bad != 0) {
    const size_t i = static_cast<size_t>(__builtin_ctz(bad));
    const unsigned char u1 = upper(table, p1[i]), u2 = upper(table, p2[i]);
    if (u1 != u2) return u1 - u2;
    return walk32(p1, p2, n, table, i + 1);
  }
  const __m256i last = portkit::ascii_case::residue_with(v, p1 + n - 32, p2 + n - 32);
  if (_mm256_testz_si256(last, last)) return 0;
  return walk32(p1, p2, n, table, 32);
}

} // namespace

namespace {
int up_to_four_vectors(const unsigned char *p1, const unsigned char *p2, size_t n,
                       const int32_t *table);
} // namespace

// Blocks shorter than one vector, and tables that fold some letter's two
// cases apart, take the byte loop; 33 to 64 bytes the vectors that
// memcasecmp runs there without AVX2.
int sse2(const void *vs1, const void *vs2, size_t n) {
  const int32_t *table = toupper_table();
  if (n < 16 || !letter_cases_fold_alike_cached(table)) return byte_loop_cold(vs1, vs2, n);
  const auto *p1 = static_cast<const unsigned char *>(vs1);
  const auto *p2 = static_cast<const unsigned char *>(vs2);
  if (n > 32 && n <= 64) return up_to_four_vectors(p1, p2, n, table);
  return walk<16, differ16>(p1, p2, n, table, 0);
}

__attribute__((target("avx2"))) int avx2(const void *vs1, const void *vs2, size_t n) {
  if (n <= 32) return sse2(vs1, vs2, n);
  const int32_t *table = toupper_table();
  if (!letter_cases_fold_alike_cached(table)) return byte_loop_cold(vs1, vs2, n);
  if (n <= 64)
    return avx2_up_to_two_vectors(static_cast<const unsigned char *>(vs1),
                                  static_cast<const unsigned char *>(vs2), n, table);
  return avx2_walk(static_cast<const unsigned char *>(vs1), static_cast<const unsigned char *>(vs2),
                   n, table, 0);
}

namespace {

// 33 to 64 bytes. The first vector first: arrays that differ mostly do so
// in it. Then the vectors after it (the last ending at the end) settle
// arrays that fold alike; anything else goes to the walk. Out of line, so
// that its registers are not saved in every call.
[[gnu::noinline]] int up_to_four_vectors(const unsigned char *p1, const unsigned char *p2, size_t n,
                                         const int32_t *table) {
  if (const uint32_t bad = differ16(p1, p2)) {
    const size_t i = static_cast<size_t>(__builtin_ctz(bad));
    const unsigned char u1 = upper(table, p1[i]), u2 = upper(table, p2[i]);
    if (u1 != u2) return u1 - u2;
    return walk<16, differ16>(p1, p2, n, table, i + 1);
  }
  size_t at = 16;
  for (; n - at > 16; at += 16)
    if (!residue16_zero(p1 + at, p2 + at, p1 + at, p2 + at))
      return walk<16, differ16>(p1, p2, n, table, at);
  const unsigned char *last1 = p1 + n - 16, *last2 = p2 + n - 16;
  if (residue16_zero(last1, last2, last1, last2)) return 0;
  return walk<16, differ16>(p1, p2, n, table, at);
}

// From the table's letter-case fact on, for arrays of 16 bytes and more.
// Up to 32 bytes, two vectors (overlapping unless N is 32) settle arrays
// that fold alike; any other goes to the walk.
[[gnu::always_inline]] inline int vectors(const void *vs1, const void *vs2, size_t n,
                                          const int32_t *table, bool alike) {
  if (!alike) return byte_loop_cold(vs1, vs2, n);
  const auto *p1 = static_cast<const unsigned char *>(vs1);
  const auto *p2 = static_cast<const unsigned char *>(vs2);
  if (n <= 32) {
    if (residue16_zero(p1, p2, p1 + n - 16, p2 + n - 16)) return 0;
    return walk16(p1, p2, n, table, 0);
  }
  if (n <= 64) {
    if (!portkit::have_avx2()) return up_to_four_vectors(p1, p2, n, table);
    // Arrays that differ mostly do so at the first byte, which settles
    // them without a vector.
    const unsigned char u1 = upper(table, p1[0]), u2 = upper(table, p2[0]);
    if (u1 != u2) return u1 - u2;
    return avx2_up_to_two_vectors(p1, p2, n, table);
  }
  return portkit::have_avx2() ? avx2_walk(p1, p2, n, table, 0) : walk16(p1, p2, n, table, 0);
}

inline uint64_t load64(const unsigned char *p) {
  uint64_t w;
  memcpy(&w, p, sizeof w);
  return w;
}

inline uint32_t load32(const unsigned char *p) {
  uint32_t w;
  memcpy(&w, p, sizeof w);
  return w;
}

// The N bytes (4 to 16) at P as the lanes of one vector: the first and the
// last eight (from 8 bytes) or four, overlapping, the other lanes zero;
// each byte read once or twice and none outside.
inline __m128i load_ends(const unsigned char *p, size_t n) {
  if (n >= 8)
    return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(load64(p))),
                              _mm_cvtsi64_si128(static_cast<long long>(load64(p + n - 8))));
  return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load32(p))),
                            _mm_cvtsi32_si128(static_cast<int>(load32(p + n - 4))));
}

// Whether the N bytes (4 to 15) at P1 and P2 fold alike by the case of
// ASCII letters: the test of residue16_zero on the lanes of load_ends,
// each lane holding the same position of both arrays. (Below four bytes
// the byte loop is as quick.)
inline bool short_fold_alike(const unsigned char *p1, const unsigned char *p2, size_t n) {
  const __m128i r = residue16(load_ends(p1, n), load_ends(p2, n));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(r, _mm_setzero_si128())) == 0xffff;
}

// 4 to 15 bytes under a table that folds each letter's cases alike.
inline int short_words(const unsigned char *p1, const unsigned char *p2, size_t n,
                       const int32_t *table) {
  if (short_fold_alike(p1, p2, n)) return 0;
  return byte_loop_with(table, p1, p2, n);
}

// Out of line, so that the registers it needs are not saved for the
// vectors.
// The arguments are in the order of the other paths', which lets the
// compiler leave them in their registers.
[[gnu::noinline]] int short_byte_loop(const void *vs1, const void *vs2, size_t n,
                                      const int32_t *table) {
  return byte_loop_with(table, vs1, vs2, n);
}

// memcasecmp on a thread's first call or a table met anew.
[[gnu::noinline]] int entry_learning(const void *vs1, const void *vs2, size_t n) {
  if (n < 4) return byte_loop(vs1, vs2, n);
  const int32_t *table = toupper_table();
  const bool alike = letter_cases_fold_alike_cached(table);
  if (n < 16) {
    const auto *p1 = static_cast<const unsigned char *>(vs1);
    const auto *p2 = static_cast<const unsigned char *>(vs2);
    if (alike && short_fold_alike(p1, p2, n)) return 0;
    return byte_loop_with(table, vs1, vs2, n);
  }
  return vectors(vs1, vs2, n, table, alike);
}

// memcasecmp: the byte loop below one vector, one or two vectors up to 32
// bytes, then the widest walk the processor runs. Whatever is to be found
// or learnt first is out of line, so that the common call saves nothing.
[[gnu::always_inline]] inline int entry(const void *vs1, const void *vs2, size_t n) {
  const int32_t *const *slot = portkit::locale_cache::slots_found().upper;
  if (slot == nullptr) [[unlikely]]
    return entry_learning(vs1, vs2, n);
  const int32_t *table = *slot;
  if (n < 16) {
    // Arrays that fold alike by ASCII case, in a table that folds each
    // letter's two cases alike, are equal: no byte needs the table.
    const auto *p1 = static_cast<const unsigned char *>(vs1);
    const auto *p2 = static_cast<const unsigned char *>(vs2);
    if (n >= 4) {
      // Learning the table's letter-case fact takes a call, kept out of
      // this function so that its common paths save no registers.
      if (!known.has(table)) [[unlikely]]
        return entry_learning(vs1, vs2, n);
      if (known.facts()) return short_words(p1, p2, n, table);
    }
    return short_byte_loop(vs1, vs2, n, table);
  }
  if (!known.has(table)) [[unlikely]]
    return entry_learning(vs1, vs2, n);
  return vectors(vs1, vs2, n, table, known.facts());
}

} // namespace

#endif

} // namespace portkit::memcasecmp_impl

int memcasecmp(const void *vs1, const void *vs2, size_t n) {
#if PORTKIT_X86_VECTORS
  return portkit::memcasecmp_impl::entry(vs1, vs2, n);
#else
  return portkit::memcasecmp_impl::byte_loop(vs1, vs2, n);
#endif
}
