#include "mbscasecmp.h"
#include "internal/text/mbscasecmp-seam.h"

#include <ctype.h>
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include <atomic>
#include <type_traits>

#include "internal/interface/errno-saver.h"
#include "internal/text/locale-cache.h"
#include "mbuiter.h"

#if PORTKIT_X86_VECTORS
#include <immintrin.h>

#include "internal/text/ascii-case.h"
#endif

namespace {

// The locale's tables, looked up once per call rather than once per byte.
class byte_folder {
public:
  byte_folder() : byte_folder(*__ctype_b_loc(), *__ctype_tolower_loc()) {}
  byte_folder(const unsigned short *cls, const int32_t *lower) : class_(cls), lower_(lower) {}
  // Without a branch: case in text is as good as random.
  unsigned char operator()(unsigned char c) const {
    const unsigned upper = -static_cast<unsigned>((class_[c] & _ISupper) != 0);
    return static_cast<unsigned char>((static_cast<unsigned>(lower_[c]) & upper) | (c & ~upper));
  }

private:
  const unsigned short *class_;
  const int32_t *lower_;
};

int single_byte(const unsigned char *p1, const unsigned char *p2) {
  const byte_folder fold;
  unsigned char c1, c2;
  do {
    c1 = fold(*p1++);
    c2 = fold(*p2++);
  } while (c1 == c2 && c1 != '\0');
  return c1 - c2;
}

// towlower with the answers for ASCII characters kept for the length of one
// comparison: the C library's call dominates a walk over plain text, and
// the answer cannot change within a call (the locale is the caller's).
class folder {
public:
  wint_t operator()(wchar_t wc) {
    const auto c = static_cast<wint_t>(wc);
    if (c >= 128) return towlower(c);
    uint64_t &word = known_[c >> 6];
    const uint64_t bit = uint64_t{1} << (c & 63);
    if (!(word & bit)) {
      lower_[c] = towlower(c);
      word |= bit;
    }
    return lower_[c];
  }

private:
  uint64_t known_[2] = {0, 0};
  wint_t lower_[128]; // valid where known_ has the bit
};

// Two characters of which at least one is invalid: a valid one sorts first;
// two invalid ones compare by bytes, and on a common prefix the shorter one
// sorts after the longer.
int invalid_cmp(const mbchar_t &a, const mbchar_t &b) {
  if (a.wc_valid) return -1;
  if (b.wc_valid) return 1;
  if (a.bytes == b.bytes) return memcmp(a.ptr, b.ptr, a.bytes);
  if (a.bytes < b.bytes) return memcmp(a.ptr, b.ptr, a.bytes) > 0 ? 1 : -1;
  return memcmp(a.ptr, b.ptr, b.bytes) >= 0 ? 1 : -1;
}

} // namespace

// The walks as they are defined, one character at a time: the fast paths
// below must give their results, and the tests hold them to it.
namespace portkit::mbscasecmp_impl {

int byte_walk(const char *s1, const char *s2) {
  return single_byte(reinterpret_cast<const unsigned char *>(s1),
                     reinterpret_cast<const unsigned char *>(s2));
}

int full_walk(const char *s1, const char *s2) {
  // The conversion sets errno on an invalid sequence, which is no failure
  // here: the caller's errno stays as it was.
  const portkit::errno_saver keep_errno;
  folder fold;
  mbuiter_t it1, it2;
  mbuiter_init(&it1, s1);
  mbuiter_init(&it2, s2);
  while (mbuiter_avail(&it1) && mbuiter_avail(&it2)) {
    const mbchar_t &c1 = *mbuiter_cur(&it1);
    const mbchar_t &c2 = *mbuiter_cur(&it2);
    int cmp;
    if (c1.wc_valid && c2.wc_valid) {
      // Equal characters fold alike; only a difference needs folding.
      cmp = c1.wc == c2.wc ? 0 : static_cast<int>(fold(c1.wc)) - static_cast<int>(fold(c2.wc));
    } else {
      cmp = invalid_cmp(c1, c2);
    }
    if (cmp != 0) return cmp;
    mbuiter_advance(&it1);
    mbuiter_advance(&it2);
  }
  if (mbuiter_avail(&it1)) return 1;
  if (mbuiter_avail(&it2)) return -1;
  return 0;
}

} // namespace portkit::mbscasecmp_impl

namespace {

namespace cache = portkit::locale_cache;

// ---- What the fast paths know of the current locale ----
//
// Learnt from the locale's own answers (its tables, towlower), never
// assumed, and kept as internal/locale-cache.h says. In FOLD, each
// byte's value to compare by: in both kinds a byte that ends the scan
// (where the two strings' values are equal and positive the scan goes on),
// so that one loop over the first bytes serves both.

// What the entry reads of either kind below, at the same place in both.
struct scan_facts {
  bool vectors = false;   // see each kind
  bool multibyte = false; // these are wide_facts, else byte_facts
  int32_t fold[256] = {}; // see each kind
};

// Multibyte locales, and whether the locale is one: the global locale's
// character-type data, keyed by its tolower table, as MB_CUR_MAX, towlower
// and the iterators read it.
struct wide_facts : scan_facts {
  // VECTORS: UTF-8, and towlower maps A-Z to a-z and keeps other ASCII.
  // FOLD: towlower of a byte that is a character of its own, the same in
  // every state (every byte below 128 in UTF-8, elsewhere the basic
  // characters); -1 for NUL and the bytes that must be decoded.
  bool single_byte = false; // MB_CUR_MAX is 1: see byte_facts
  wint_t lower[128] = {};   // towlower of each byte below 128
  // UTF-8: then LOWER2 holds towlower of every character of two bytes
  // (U+0080 to U+07FF, the letters of the Latin, Greek, Cyrillic, Hebrew
  // and Arabic alphabets), so that text in them compares without decoding
  // by the C library. 8 KiB a locale, in at most as many locales as the
  // registry keeps (16): 130 KiB at the most, never freed.
  bool utf8 = false;
  int32_t lower2[0x800] = {};
};

// Single-byte locales: the thread's class and tolower tables as tolower
// reads them, keyed by the tolower table (the two are set together, from
// one locale's data).
struct byte_facts : scan_facts {
  // VECTORS: each ASCII letter's two cases fold alike, and no byte but NUL
  // folds to NUL: then bytes equal or differing only in a letter's case
  // fold alike. FOLD: each byte as the walk folds it.
};

PORTKIT_HOT_THREAD_VARIABLE cache::cache<wide_facts> wide;
PORTKIT_HOT_THREAD_VARIABLE cache::cache<byte_facts> bytes;

inline const void *wide_key() { return nl_langinfo(_NL_CTYPE_TOLOWER); }

// wide_key() costs a call into the C library, most of a short comparison,
// and finding the facts kept under it two more lookups. The key can change
// only by a setlocale in any thread, which adds to the C library's count of
// locale changes, or by a uselocale in this one, which changes the thread's
// tolower table; the byte facts are kept under that table. So each thread
// keeps the facts it last found, with the count and the table it found them
// with, and looks again only when either differs. The count is read before
// the key, so that a setlocale between the two shows at the next call (a
// call racing a setlocale may answer as the old locale, as everywhere
// here). Nothing is kept when the facts could not be: the memo's table is
// then one no thread has, and every call looks afresh.
constexpr int32_t kNoTable[1] = {0};
constexpr const int32_t *kNoSlot = nullptr;

struct facts_memo {
  const int32_t *const *slot = &kNoSlot; // where the thread's tolower table is
  const int32_t *table = kNoTable;       // the table the facts were found with
  int changes = 0;
  const scan_facts *facts = nullptr; // the wide facts, or in a single-byte locale the byte facts
};

PORTKIT_HOT_THREAD_VARIABLE facts_memo memo;

void learn_wide(wide_facts &f) {
  f.single_byte = MB_CUR_MAX == 1;
  f.multibyte = !f.single_byte;
  bool plain = true;
  for (wint_t c = 0; c < 128; ++c) {
    f.lower[c] = towlower(c);
    plain &= f.lower[c] == (c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  const bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  f.vectors = utf8 && plain;
  f.utf8 = utf8;
  if (utf8)
    for (wint_t c = 0x80; c < 0x800; ++c) f.lower2[c] = static_cast<int32_t>(towlower(c));
  for (int b = 0; b < 256; ++b) {
    const bool own = utf8 ? b < 128 : is_basic(static_cast<char>(b));
    const auto lower = own ? static_cast<int32_t>(f.lower[b]) : -1;
    f.fold[b] = b != 0 && lower > 0 ? lower : -1;
  }
}

[[gnu::noinline]] const byte_facts *learn_bytes(const int32_t *key) {
  return bytes.learn_thread(key, [](byte_facts &f) {
    const cache::table_slots &s = cache::slots();
    const byte_folder fold(*s.cls, *s.lower);
    bool pairs = true;
    for (int c = 0; c < 256; ++c) f.fold[c] = fold(static_cast<unsigned char>(c));
    for (int c = 'A'; c <= 'Z'; ++c) pairs &= f.fold[c] == f.fold[c + 32];
    for (int c = 1; c < 256; ++c) pairs &= f.fold[c] != 0;
    f.vectors = pairs;
  });
}

// ---- Sixteen or thirty-two bytes at a time (x86) ----

// Whether WIDTH bytes from P lie in P's page. A read there may pass the
// string's terminator, but never into a page that may be unmapped.
template <size_t Width> inline bool room(const unsigned char *p) {
  return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - Width;
}

// Whether WIDTH bytes from P1 and WIDTH from P2 lie in their pages: the
// last byte's address differs from the first's in the bit of the page
// size exactly when the two lie in different pages.
template <size_t Width> inline bool room_both(const unsigned char *p1, const unsigned char *p2) {
  const auto a = reinterpret_cast<uintptr_t>(p1), b = reinterpret_cast<uintptr_t>(p2);
  return (((a + (Width - 1)) ^ a) | ((b + (Width - 1)) ^ b)) < 4096;
}

// Bit i is set where the scan must stop and look at position i: the bytes
// differ other than by the case of an ASCII letter, or the first is NUL (so
// a position both agree on is never a terminator), or, with HIGH, either
// byte is above 127. Bytes past a terminator are read and may set bits, but
// only bits after the terminator's own, which are never used; the address
// and thread sanitizers (and Valgrind, see scripts/valgrind.supp) cannot
// know that.
#if PORTKIT_X86_VECTORS
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] inline unsigned
stops16(const unsigned char *p1, const unsigned char *p2, bool high) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(p1));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(p2));
  // The lanes to go on from hold 0xff in SAME and nothing in the top bit of
  // STOP (0xff for a NUL, and A | B's top bit): one mask.
  const __m128i same = portkit::ascii_case::fold_alike(a, b);
  __m128i stop = _mm_cmpeq_epi8(a, _mm_setzero_si128());
  if (high) stop = _mm_or_si128(stop, _mm_or_si128(a, b));
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(stop, same))) & 0xffffu;
}

// stops16 over 32 bytes.
[[gnu::no_sanitize_address,
  gnu::no_sanitize_thread]] __attribute__((target("avx2"))) inline unsigned
stops32(const unsigned char *p1, const unsigned char *p2, bool high) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p1));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p2));
  const __m256i same = portkit::ascii_case::fold_alike(a, b);
  __m256i stop = _mm256_cmpeq_epi8(a, _mm256_setzero_si256());
  if (high) stop = _mm256_or_si256(stop, _mm256_or_si256(a, b));
  return ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_andnot_si256(stop, same)));
}

// The stops of the entry's vectors: stops16 with every byte above 127
// stopping, in either kind of locale (a single-byte one settles such a
// byte by its table, as any other). A position goes on where the bytes
// fold alike by ASCII case and the first is from 1 to 127, taken as a
// signed byte above 0; the second is then one of those too. Alike is the
// difference with the case bit cleared where the first byte is a letter
// being zero.
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] inline unsigned
entry_stops16(const unsigned char *p1, const unsigned char *p2) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(p1));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i_u *>(p2));
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i letter = portkit::ascii_case::letters(a);
  const __m128i residue = _mm_andnot_si128(_mm_and_si128(letter, case_bit), _mm_xor_si128(a, b));
  const __m128i zero = _mm_setzero_si128();
  const __m128i go = _mm_and_si128(_mm_cmpgt_epi8(a, zero), _mm_cmpeq_epi8(residue, zero));
  return ~static_cast<unsigned>(_mm_movemask_epi8(go)) & 0xffffu;
}

// entry_stops16 over 32 bytes, with its constants read from memory: built
// in registers, as the compiler builds them for AVX2, they would cost more
// than the test.
[[gnu::no_sanitize_address,
  gnu::no_sanitize_thread]] __attribute__((target("avx2"))) inline unsigned
entry_stops32(const unsigned char *p1, const unsigned char *p2) {
  const __m256i residue =
      portkit::ascii_case::residue_with(portkit::ascii_case::case_constants_in_memory(), p1, p2);
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p1));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i go = _mm256_and_si256(_mm256_cmpgt_epi8(a, zero), _mm256_cmpeq_epi8(residue, zero));
  return ~static_cast<unsigned>(_mm256_movemask_epi8(go));
}

// The stops of the multibyte loops, which stop at every byte above 127
// anyway: the entry's.
inline unsigned wide_stops16(const unsigned char *p1, const unsigned char *p2, bool) {
  return entry_stops16(p1, p2);
}
__attribute__((target("avx2"))) inline unsigned wide_stops32(const unsigned char *p1,
                                                             const unsigned char *p2, bool) {
  return entry_stops32(p1, p2);
}
#endif

// The same stops over 8 bytes, a byte at a time: the portable path, which
// targets without vectors run and x86-64 runs in the tests.
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] inline unsigned
stops8(const unsigned char *p1, const unsigned char *p2, bool high) {
  unsigned m = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned a = p1[i], b = p2[i], x = a ^ b;
    const bool letter = ((a | 0x20) - 'a') < 26;
    const bool alike = x == 0 || (x == 0x20 && letter);
    if (!alike || a == 0 || (high && ((a | b) & 0x80) != 0)) m |= 1u << i;
  }
  return m;
}

using stops_fn = unsigned (*)(const unsigned char *, const unsigned char *, bool);

// The scan of both walks past the first bytes: moves P1 and P2 over the
// vectors of WIDTH bytes in which STOPS finds nothing, then to the first
// position it stops at, or leaves them where the next vector would cross a
// page; the caller looks at the bytes there.
template <size_t Width, stops_fn Stops>
[[gnu::always_inline]] inline void skip_alike(const unsigned char *&p1, const unsigned char *&p2,
                                              bool high) {
  // The bytes from P1 and P2 up to the nearer end of their pages.
  const size_t left1 = 4096 - (reinterpret_cast<uintptr_t>(p1) & 4095);
  const size_t left2 = 4096 - (reinterpret_cast<uintptr_t>(p2) & 4095);
  size_t left = left1 < left2 ? left1 : left2;
  // Two vectors a round while both fit, which halves the rounds' own cost.
  for (; left >= 2 * Width; left -= 2 * Width) {
    const uint64_t m = Stops(p1, p2, high) | uint64_t{Stops(p1 + Width, p2 + Width, high)} << Width;
    if (m != 0) {
      const unsigned i = static_cast<unsigned>(__builtin_ctzll(m));
      p1 += i;
      p2 += i;
      return;
    }
    p1 += 2 * Width;
    p2 += 2 * Width;
  }
  for (; left >= Width; left -= Width) {
    const unsigned m = Stops(p1, p2, high);
    if (m != 0) {
      const unsigned i = static_cast<unsigned>(__builtin_ctz(m));
      p1 += i;
      p2 += i;
      return;
    }
    p1 += Width;
    p2 += Width;
  }
}

// ---- Past the first bytes: single-byte locales ----

int single_byte_table(const int32_t *fold, const unsigned char *p1, const unsigned char *p2) {
  int32_t c1, c2;
  do {
    c1 = fold[*p1++];
    c2 = fold[*p2++];
  } while (c1 == c2 && c1 != 0);
  return c1 - c2;
}

template <size_t Width, stops_fn Stops>
[[gnu::always_inline]] inline int single_byte_rest(const byte_facts &f, const unsigned char *p1,
                                                   const unsigned char *p2) {
  const int32_t *fold = f.fold;
  if (!f.vectors) return single_byte_table(fold, p1, p2);
  for (;;) {
    skip_alike<Width, Stops>(p1, p2, false);
    const int32_t c1 = fold[*p1], c2 = fold[*p2];
    if (c1 != c2 || c1 == 0) return c1 - c2;
    ++p1;
    ++p2;
  }
}

// ---- Past the first bytes: multibyte locales ----

// The defining walk from *P1 and *P2, where a character is to be decoded,
// until both iterators are out of any conversion and at single characters
// or the end again: then true, with *P1 and *P2 there. False when the walk
// came to a result, in *RESULT. Kept out of line, so that the loop over
// single characters stays small. The conversion sets errno on an invalid
// sequence, which is no failure here: the caller's errno stays as it was.
[[gnu::noinline]] bool decode_run(const wide_facts &f, const unsigned char **p1,
                                  const unsigned char **p2, int *result) {
  const portkit::errno_saver keep_errno;
  const auto fold = [&f](wchar_t wc) {
    const auto c = static_cast<wint_t>(wc);
    return c < 128 ? f.lower[c] : towlower(c);
  };
  mbuiter_t it1, it2;
  mbuiter_init(&it1, reinterpret_cast<const char *>(*p1));
  mbuiter_init(&it2, reinterpret_cast<const char *>(*p2));
  for (;;) {
    if (!mbuiter_avail(&it1)) {
      *result = mbuiter_avail(&it2) ? -1 : 0;
      return false;
    }
    if (!mbuiter_avail(&it2)) {
      *result = 1;
      return false;
    }
    const mbchar_t &c1 = *mbuiter_cur(&it1);
    const mbchar_t &c2 = *mbuiter_cur(&it2);
    int cmp;
    if (c1.wc_valid && c2.wc_valid)
      cmp = c1.wc == c2.wc ? 0 : static_cast<int>(fold(c1.wc)) - static_cast<int>(fold(c2.wc));
    else
      cmp = invalid_cmp(c1, c2);
    if (cmp != 0) {
      *result = cmp;
      return false;
    }
    mbuiter_advance(&it1);
    mbuiter_advance(&it2);
    const auto *q1 = reinterpret_cast<const unsigned char *>(mbuiter_cur_ptr(&it1));
    const auto *q2 = reinterpret_cast<const unsigned char *>(mbuiter_cur_ptr(&it2));
    if (!it1.in_shift && !it2.in_shift && (*q1 == '\0' || f.fold[*q1] > 0) &&
        (*q2 == '\0' || f.fold[*q2] > 0)) {
      *p1 = q1;
      *p2 = q2;
      return true;
    }
  }
}

// In UTF-8, the character at P when it is a character of one byte other
// than NUL or a well-formed one of two: its length, with in *FOLDED what
// the walk folds it to (its towlower). 0 for any other, which the walk
// decodes.
inline unsigned short_character(const wide_facts &f, const unsigned char *p, int32_t *folded) {
  const unsigned char lead = *p;
  if (f.fold[lead] > 0) {
    *folded = f.fold[lead];
    return 1;
  }
  // Leads 0xc2 to 0xdf; a NUL after a lead is no continuation byte.
  if (static_cast<unsigned char>(lead - 0xc2) <= 0xdf - 0xc2 && (p[1] & 0xc0) == 0x80) {
    *folded = f.lower2[(lead & 0x1f) << 6 | (p[1] & 0x3f)];
    return 2;
  }
  return 0;
}

template <size_t Width, stops_fn Stops>
[[gnu::always_inline]] inline int wide_rest(const wide_facts &f, const unsigned char *p1,
                                            const unsigned char *p2) {
  const bool vectors = f.vectors;
  for (;;) {
    // Outside any conversion: single characters compare by the table.
    if (vectors) skip_alike<Width, Stops>(p1, p2, true);
    const int32_t c1 = f.fold[*p1], c2 = f.fold[*p2];
    if (c1 > 0 && c2 > 0) {
      if (c1 != c2) return c1 - c2;
      ++p1;
      ++p2;
      continue;
    }
    if (*p1 == '\0') return *p2 == '\0' ? 0 : -1;
    if (*p2 == '\0') return 1;
    if (f.utf8) {
      // Characters of one or two bytes by the tables, as the walk would
      // fold them (valid characters, the initial state throughout), until
      // both strings are back at single bytes for the scan.
      const unsigned char *const from = p1;
      int32_t w1, w2;
      unsigned n1, n2;
      while ((n1 = short_character(f, p1, &w1)) != 0 && (n2 = short_character(f, p2, &w2)) != 0) {
        if (w1 != w2) return w1 - w2;
        p1 += n1;
        p2 += n2;
        if ((*p1 | *p2) < 0x80) break;
      }
      if (p1 != from) continue;
    }
    // Through copies: the loop's own positions then stay in registers.
    const unsigned char *q1 = p1, *q2 = p2;
    int result;
    if (!decode_run(f, &q1, &q2, &result)) return result;
    p1 = q1;
    p2 = q2;
  }
}

// The loops past the first bytes, out of line: the call that ends in the
// first bytes never sets up a vector.
#if PORTKIT_X86_VECTORS
[[gnu::noinline]] int single_byte_sse2(const byte_facts &f, const unsigned char *p1,
                                       const unsigned char *p2) {
  return single_byte_rest<16, stops16>(f, p1, p2);
}
[[gnu::noinline]] __attribute__((target("avx2"))) int
single_byte_avx2(const byte_facts &f, const unsigned char *p1, const unsigned char *p2) {
  return single_byte_rest<32, stops32>(f, p1, p2);
}
[[gnu::noinline]] int wide_sse2(const wide_facts &f, const unsigned char *p1,
                                const unsigned char *p2) {
  return wide_rest<16, wide_stops16>(f, p1, p2);
}
[[gnu::noinline]] __attribute__((target("avx2"))) int
wide_avx2(const wide_facts &f, const unsigned char *p1, const unsigned char *p2) {
  return wide_rest<32, wide_stops32>(f, p1, p2);
}
#endif
[[gnu::noinline]] int single_byte_words(const byte_facts &f, const unsigned char *p1,
                                        const unsigned char *p2) {
  return single_byte_rest<8, stops8>(f, p1, p2);
}
[[gnu::noinline]] int wide_words(const wide_facts &f, const unsigned char *p1,
                                 const unsigned char *p2) {
  return wide_rest<8, stops8>(f, p1, p2);
}

// ---- The entry ----

using single_rest_fn = int (*)(const byte_facts &, const unsigned char *, const unsigned char *);
using wide_rest_fn = int (*)(const wide_facts &, const unsigned char *, const unsigned char *);

// The loop of F's kind from P1 and P2.
template <single_rest_fn SingleRest, wide_rest_fn WideRest>
[[gnu::always_inline]] inline int rest(const scan_facts &f, const unsigned char *p1,
                                       const unsigned char *p2) {
  if (f.multibyte) return WideRest(static_cast<const wide_facts &>(f), p1, p2);
  return SingleRest(static_cast<const byte_facts &>(f), p1, p2);
}

// The first bytes one at a time by FOLD, where most comparisons of short
// strings end; the loop of the facts' kind goes on from the first byte
// that ends the scan without a result, or after them. Where the scan stops
// on values that are not both positive, a single-byte table (none below 0)
// has the walk's result (c1 - c2, also for two NULs); in a multibyte one a
// NUL or a byte to be decoded is met, which the loop sees to.
//
// On x86 (WIDTH 16 or 32) the first 64 bytes are vectors instead, where
// the facts allow vectors and both pages have room (one vector where they
// have room for no more), and the next 64 where they have room for them
// too: their first stop is the
// byte the loop would have stopped at, or one before it where both bytes
// are alike and above 127, and is settled the same way. Two strings that
// end together there are equal without a call. (WIDTH 8 is the portable
// entry, which x86-64 runs in the tests.)
constexpr size_t kEntryBytes = 64;

template <single_rest_fn SingleRest, wide_rest_fn WideRest, size_t Width>
[[gnu::always_inline]] inline int first_bytes(const scan_facts &f, const char *s1, const char *s2) {
  constexpr int kFirst = 4;
  const auto *p1 = reinterpret_cast<const unsigned char *>(s1);
  const auto *p2 = reinterpret_cast<const unsigned char *>(s2);
#if PORTKIT_X86_VECTORS
  if constexpr (Width == 16 || Width == 32) {
    // Most comparisons of unrelated words end at the first byte.
    const int32_t first1 = f.fold[*p1], first2 = f.fold[*p2];
    if (first1 != first2 && (first1 | first2) >= 0) return first1 - first2;
    // Near the end of a page, one vector where it fits.
    const bool whole = room_both<kEntryBytes>(p1, p2);
    if (f.vectors && (whole || room_both<Width>(p1, p2))) {
      constexpr auto stops = Width == 16 ? entry_stops16 : entry_stops32;
      constexpr size_t kVectors = kEntryBytes / Width;
      unsigned m = stops(p1, p2);
      for (size_t k = 1; m == 0; ++k) {
        p1 += Width;
        p2 += Width;
        if (k == 2 * kVectors || (k == 1 && !whole)) return rest<SingleRest, WideRest>(f, p1, p2);
        // A second run of vectors where the pages have room for it.
        if (k == kVectors && !room_both<kEntryBytes>(p1, p2))
          return rest<SingleRest, WideRest>(f, p1, p2);
        m = stops(p1, p2);
      }
      // Strings that end together, the commonest stop, are equal (in
      // both kinds of table): no byte needs folding.
      const unsigned i = static_cast<unsigned>(__builtin_ctz(m));
      if ((p1[i] | p2[i]) == 0) return 0;
      const int32_t c1 = f.fold[p1[i]], c2 = f.fold[p2[i]];
      if (c1 == c2 && c1 > 0) return rest<SingleRest, WideRest>(f, p1 + i + 1, p2 + i + 1);
      if (c1 >= 0 && c2 >= 0) return c1 - c2;
      return rest<SingleRest, WideRest>(f, p1 + i, p2 + i);
    }
  }
#endif
  for (int i = 0; i < kFirst; ++i) {
    const int32_t c1 = f.fold[p1[i]], c2 = f.fold[p2[i]];
    if (c1 != c2 || c1 <= 0) {
      if (c1 >= 0 && c2 >= 0) return c1 - c2;
      return rest<SingleRest, WideRest>(f, p1 + i, p2 + i);
    }
  }
  return rest<SingleRest, WideRest>(f, p1 + kFirst, p2 + kFirst);
}

// The facts of the locale in force, looked up or learnt and kept in the
// memo; or, when they cannot be had, the defining walks, which ask the
// locale afresh. CHANGES is the count read at the start of the call.
template <single_rest_fn SingleRest, wide_rest_fn WideRest, size_t Width>
[[gnu::noinline]] int look_up_and_compare(int changes, const char *s1, const char *s2) {
  memo.table = kNoTable;
  const cache::table_slots &slots = cache::slots();
  const int32_t *const table = *slots.lower;
  const void *const key = wide_key();
  if (!wide.has(key)) wide.learn_global(wide_key, learn_wide);
  if (!wide.has(key))
    return MB_CUR_MAX == 1 ? portkit::mbscasecmp_impl::byte_walk(s1, s2)
                           : portkit::mbscasecmp_impl::full_walk(s1, s2);
  const scan_facts *facts = &wide.facts();
  if (wide.facts().single_byte) {
    facts = bytes.has(table) ? &bytes.facts() : learn_bytes(table);
    if (facts == nullptr) return portkit::mbscasecmp_impl::byte_walk(s1, s2);
  }
  memo = {slots.lower, table, changes, facts};
  return first_bytes<SingleRest, WideRest, Width>(*facts, s1, s2);
}

// Every call that is not a plain one is out of line and reached by a jump,
// so that the plain one saves no registers.
template <single_rest_fn SingleRest, wide_rest_fn WideRest, size_t Width>
[[gnu::always_inline]] inline int compare(const char *s1, const char *s2) {
  const int changes = cache::locale_changes_acquire();
  if (*memo.slot != memo.table || changes != memo.changes) [[unlikely]]
    return look_up_and_compare<SingleRest, WideRest, Width>(changes, s1, s2);
  return first_bytes<SingleRest, WideRest, Width>(*memo.facts, s1, s2);
}

} // namespace

// The entries: each is mbscasecmp but for the test of one pointer passed
// twice. On x86 the first bytes are vectors in each, and the loops after
// them are the processor's widest; the AVX2 entry runs 32-byte vectors.
namespace portkit::mbscasecmp_impl {

#if PORTKIT_X86_VECTORS
[[gnu::noinline]] int fast_sse2(const char *s1, const char *s2) {
  return compare<single_byte_sse2, wide_sse2, 16>(s1, s2);
}

[[gnu::noinline]] __attribute__((target("avx2"))) int fast_avx2(const char *s1, const char *s2) {
  return compare<single_byte_avx2, wide_avx2, 32>(s1, s2);
}
#endif

[[gnu::noinline]] int fast_words(const char *s1, const char *s2) {
  return compare<single_byte_words, wide_words, 8>(s1, s2);
}

} // namespace portkit::mbscasecmp_impl

#if PORTKIT_X86_VECTORS
namespace {

// The entry the processor runs, chosen at the first call: one jump through
// a pointer for every later one. Threads that race to choose store the
// same entry.
using entry_fn = int (*)(const char *, const char *);
int choose_entry(const char *s1, const char *s2);
constinit std::atomic<entry_fn> chosen_entry{choose_entry};

int choose_entry(const char *s1, const char *s2) {
  const entry_fn entry = portkit::have_avx2() ? portkit::mbscasecmp_impl::fast_avx2
                                              : portkit::mbscasecmp_impl::fast_sse2;
  chosen_entry.store(entry, std::memory_order_relaxed);
  return entry(s1, s2);
}

} // namespace
#endif

int mbscasecmp(const char *s1, const char *s2) {
  if (s1 == s2) return 0;
#if PORTKIT_X86_VECTORS
  return chosen_entry.load(std::memory_order_relaxed)(s1, s2);
#else
  return portkit::mbscasecmp_impl::fast_words(s1, s2);
#endif
}
