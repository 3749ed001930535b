#include "memcasecmp.h"
#include "internal/memcasecmp-seam.h"

#include <ctype.h>
#include <locale.h>
#include <stdint.h>

#if PORTKIT_X86_VECTORS
#include <immintrin.h>

#include "internal/ascii-case.h"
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

// letter_cases_fold_alike(TABLE), kept per thread for the last table asked
// about. Kept only when the answer was found on the global locale: tables
// that setlocale installs are never freed, so a table met again at that
// address is that same table, whatever locale the thread is on by then. A
// table of the thread's own locale (uselocale) may be freed and its address
// reused, and is checked afresh in each call.
struct known_table {
  const int32_t *table = nullptr;
  bool alike = false;
};
constinit thread_local known_table last_table;

[[gnu::noinline]] bool letter_cases_fold_alike_checked(const int32_t *table) {
  const bool alike = letter_cases_fold_alike(table);
  if (uselocale(static_cast<locale_t>(nullptr)) == LC_GLOBAL_LOCALE) last_table = {table, alike};
  return alike;
}

inline bool letter_cases_fold_alike_cached(const int32_t *table) {
  if (last_table.table == table) [[likely]]
    return last_table.alike;
  return letter_cases_fold_alike_checked(table);
}

// The thread's toupper table, as toupper reads it. The C library keeps it
// in a variable of the thread whose address is the thread's for good, so
// the address is asked for once.
constinit thread_local const int32_t **toupper_slot = nullptr;

inline const int32_t *toupper_table() {
  if (toupper_slot == nullptr) [[unlikely]]
    toupper_slot = __ctype_toupper_loc();
  return *toupper_slot;
}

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
  const auto *s1 = static_cast<const unsigned char *>(vs1);
  const auto *s2 = static_cast<const unsigned char *>(vs2);
  const int32_t *table = *__ctype_toupper_loc();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char u1 = upper(table, s1[i]);
    const unsigned char u2 = upper(table, s2[i]);
    if (u1 != u2) return u1 - u2;
  }
  return 0;
}

#if PORTKIT_X86_VECTORS

// Blocks shorter than one vector, and tables that fold some letter's two
// cases apart, take the byte loop.
int sse2(const void *vs1, const void *vs2, size_t n) {
  const int32_t *table = toupper_table();
  if (n < 16 || !letter_cases_fold_alike_cached(table)) return byte_loop_cold(vs1, vs2, n);
  return walk<16, differ16>(static_cast<const unsigned char *>(vs1),
                            static_cast<const unsigned char *>(vs2), n, table, 0);
}

__attribute__((target("avx2"))) int avx2(const void *vs1, const void *vs2, size_t n) {
  if (n < 32) return sse2(vs1, vs2, n);
  const int32_t *table = toupper_table();
  if (!letter_cases_fold_alike_cached(table)) return byte_loop_cold(vs1, vs2, n);
  const auto *p1 = static_cast<const unsigned char *>(vs1);
  const auto *p2 = static_cast<const unsigned char *>(vs2);
  // Two vectors at a time while they find nothing to look at.
  size_t known = 0;
  for (; n - known >= 64; known += 64) {
    const __m256i either = _mm256_or_si256(residue32(p1 + known, p2 + known),
                                           residue32(p1 + known + 32, p2 + known + 32));
    if (!_mm256_testz_si256(either, either)) break;
  }
  return walk<32, differ32>(p1, p2, n, table, known);
}

#endif

} // namespace portkit::memcasecmp_impl

int memcasecmp(const void *vs1, const void *vs2, size_t n) {
  namespace impl = portkit::memcasecmp_impl;
  if (n < 16) return impl::byte_loop(vs1, vs2, n);
#if PORTKIT_X86_VECTORS
  return portkit::have_avx2 && n >= 32 ? impl::avx2(vs1, vs2, n) : impl::sse2(vs1, vs2, n);
#else
  return impl::byte_loop(vs1, vs2, n);
#endif
}
