#include "mbscasecmp.h"
#include "internal/mbscasecmp-seam.h"

#include <ctype.h>
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "internal/errno-saver.h"
#include "mbuiter.h"

#if PORTKIT_X86_VECTORS
#include <immintrin.h>

#include "internal/ascii-case.h"
#endif

namespace {

// The locale's tables, looked up once per call rather than once per byte.
class byte_folder {
public:
  byte_folder() : class_(*__ctype_b_loc()), lower_(*__ctype_tolower_loc()) {}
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

// ---- What the fast paths know of the current locale ----
//
// Taken from the locale's own answers (its tables, towlower), never assumed,
// and kept per thread from call to call, keyed by the address of the data
// they came from. They are taken only while the thread is on the global
// locale: data that setlocale installs is never freed, so no other data can
// come to lie at an address seen then, and a key that matches later means
// that same data, whatever locale the thread is on by then. Data first met
// under a locale of the thread's own (uselocale) may be freed by freelocale
// and its address reused by newlocale; it is not kept, and the call takes
// the defining walks, which ask the locale afresh.
struct locale_facts {
  // Single-byte locales, keyed by the character-class and tolower tables.
  const void *byte_class = nullptr;
  const void *byte_lower = nullptr;
  // Each ASCII letter's two cases fold alike, and no byte but NUL folds to
  // NUL: then bytes equal or differing only in a letter's case fold alike.
  bool byte_pairs = false;
  unsigned char byte_fold[256] = {}; // each byte as the walk folds it

  // Multibyte locales, keyed by the character-type data in force.
  const void *wide_data = nullptr;
  size_t mb_cur_max = 0;
  bool utf8 = false;        // every byte below 128 is a character of its own
  bool plain_ascii = false; // towlower maps A-Z to a-z and keeps other ASCII
  wint_t lower[128] = {};   // towlower of each byte below 128
};

constinit thread_local locale_facts facts;

bool on_global_locale() { return uselocale(static_cast<locale_t>(nullptr)) == LC_GLOBAL_LOCALE; }

// ---- Sixteen or thirty-two bytes at a time ----

// Whether WIDTH bytes from P lie in P's page. A read there may pass the
// string's terminator, but never into a page that may be unmapped.
template <size_t Width> inline bool room(const unsigned char *p) {
  return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - Width;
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
  const __m128i same = portkit::ascii_case::fold_alike(a, b);
  unsigned m = ~static_cast<unsigned>(_mm_movemask_epi8(same)) |
               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())));
  if (high) m |= static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(a, b)));
  return m & 0xffffu;
}

// stops16 over 32 bytes.
[[gnu::no_sanitize_address,
  gnu::no_sanitize_thread]] __attribute__((target("avx2"))) inline unsigned
stops32(const unsigned char *p1, const unsigned char *p2, bool high) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p1));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i_u *>(p2));
  const __m256i same = portkit::ascii_case::fold_alike(a, b);
  unsigned m =
      ~static_cast<unsigned>(_mm256_movemask_epi8(same)) |
      static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_setzero_si256())));
  if (high) m |= static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(a, b)));
  return m;
}
#else
// The same stops over 8 bytes, a byte at a time, where no vectors are
// compiled.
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
#endif

using stops_fn = unsigned (*)(const unsigned char *, const unsigned char *, bool);

// ---- Single-byte locales ----

[[gnu::noinline]] int single_byte_walk(const unsigned char *p1, const unsigned char *p2) {
  return single_byte(p1, p2);
}

// The thread's class and tolower tables, as the byte walk reads them. The C
// library keeps them in variables of the thread whose addresses are the
// thread's for good, so the addresses are asked for once.
constinit thread_local const unsigned short **class_slot = nullptr;
constinit thread_local const int32_t **lower_slot = nullptr;

// Takes the single-byte facts of the tables CLS and LOW; false when they
// cannot be kept (see above).
[[gnu::noinline]] bool learn_byte_facts(const unsigned short *cls, const int32_t *low) {
  if (!on_global_locale()) return false;
  {
    const byte_folder f;
    bool pairs = true;
    for (int c = 0; c < 256; ++c) facts.byte_fold[c] = f(static_cast<unsigned char>(c));
    for (int c = 'A'; c <= 'Z'; ++c) pairs &= facts.byte_fold[c] == facts.byte_fold[c + 32];
    for (int c = 1; c < 256; ++c) pairs &= facts.byte_fold[c] != 0;
    facts.byte_pairs = pairs;
    facts.byte_class = cls;
    facts.byte_lower = low;
  }
  return true;
}

template <size_t Width, stops_fn Stops>
[[gnu::always_inline]] inline int single_byte_fast(const unsigned char *p1,
                                                   const unsigned char *p2) {
  if (class_slot == nullptr) [[unlikely]] {
    class_slot = __ctype_b_loc();
    lower_slot = __ctype_tolower_loc();
  }
  const unsigned short *cls = *class_slot;
  const int32_t *low = *lower_slot;
  if ((facts.byte_class != cls || facts.byte_lower != low) && !learn_byte_facts(cls, low))
    return single_byte_walk(p1, p2);
  if (!facts.byte_pairs) return single_byte_walk(p1, p2);

  const unsigned char *fold = facts.byte_fold;
  for (;;) {
    if (room<Width>(p1) && room<Width>(p2)) {
      const unsigned m = Stops(p1, p2, false);
      if (m == 0) {
        p1 += Width;
        p2 += Width;
        continue;
      }
      const unsigned i = static_cast<unsigned>(__builtin_ctz(m));
      p1 += i;
      p2 += i;
    }
    const unsigned char c1 = fold[*p1], c2 = fold[*p2];
    if (c1 != c2 || c1 == '\0') return c1 - c2;
    ++p1;
    ++p2;
  }
}

// ---- Multibyte locales ----

// The facts of the character-type data in force, or null when they cannot
// be kept (see above).
[[gnu::noinline]] const locale_facts *learn_wide_facts(const void *data) {
  {
    if (!on_global_locale()) return nullptr;
    facts.mb_cur_max = MB_CUR_MAX;
    bool plain = true;
    for (wint_t c = 0; c < 128; ++c) {
      facts.lower[c] = towlower(c);
      plain &= facts.lower[c] == (c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    facts.plain_ascii = plain;
    facts.utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    facts.wide_data = data;
  }
  return &facts;
}

inline const locale_facts *wide_facts() {
  const void *data = nl_langinfo(_NL_CTYPE_TOLOWER);
  if (facts.wide_data == data) [[likely]]
    return &facts;
  return learn_wide_facts(data);
}

// The characters the iterators would give without decoding or that decode
// to their own byte: one byte each, the byte its own code. In UTF-8 that is
// every byte below 128; elsewhere the basic characters.
inline bool single(const locale_facts &f, unsigned char c) {
  return f.utf8 ? c < 128 : is_basic(static_cast<char>(c));
}

// The defining walk from *P1 and *P2, where a character is to be decoded,
// until both iterators are out of any conversion and at single characters
// or the end again: then true, with *P1 and *P2 there. False when the walk
// came to a result, in *RESULT. Kept out of line, so that the loop over
// single characters stays small. The conversion sets errno on an invalid
// sequence, which is no failure here: the caller's errno stays as it was.
[[gnu::noinline]] bool decode_run(const locale_facts &f, const unsigned char **p1,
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
    if (!it1.in_shift && !it2.in_shift && (*q1 == '\0' || single(f, *q1)) &&
        (*q2 == '\0' || single(f, *q2))) {
      *p1 = q1;
      *p2 = q2;
      return true;
    }
  }
}

template <size_t Width, stops_fn Stops>
[[gnu::always_inline]] inline int multibyte_fast(const locale_facts &f, const char *s1,
                                                 const char *s2) {
  const bool vectors = f.utf8 && f.plain_ascii;
  const auto *p1 = reinterpret_cast<const unsigned char *>(s1);
  const auto *p2 = reinterpret_cast<const unsigned char *>(s2);
  for (;;) {
    // Outside any conversion: single characters compare by the table.
    if (vectors && room<Width>(p1) && room<Width>(p2)) {
      const unsigned m = Stops(p1, p2, true);
      if (m == 0) {
        p1 += Width;
        p2 += Width;
        continue;
      }
      const unsigned i = static_cast<unsigned>(__builtin_ctz(m));
      p1 += i;
      p2 += i;
    }
    const unsigned char b1 = *p1, b2 = *p2;
    if (b1 == '\0') return b2 == '\0' ? 0 : -1;
    if (b2 == '\0') return 1;
    if (single(f, b1) && single(f, b2)) {
      const int cmp = static_cast<int>(f.lower[b1]) - static_cast<int>(f.lower[b2]);
      if (cmp != 0) return cmp;
      ++p1;
      ++p2;
      continue;
    }
    // Through copies: the loop's own positions then stay in registers.
    const unsigned char *q1 = p1, *q2 = p2;
    int result;
    if (!decode_run(f, &q1, &q2, &result)) return result;
    p1 = q1;
    p2 = q2;
  }
}

template <size_t Width, stops_fn Stops>
[[gnu::always_inline]] inline int fast_compare(const char *s1, const char *s2) {
  const locale_facts *f = wide_facts();
  if (f == nullptr)
    return MB_CUR_MAX == 1 ? portkit::mbscasecmp_impl::byte_walk(s1, s2)
                           : portkit::mbscasecmp_impl::full_walk(s1, s2);
  if (f->mb_cur_max == 1)
    return single_byte_fast<Width, Stops>(reinterpret_cast<const unsigned char *>(s1),
                                          reinterpret_cast<const unsigned char *>(s2));
  return multibyte_fast<Width, Stops>(*f, s1, s2);
}

} // namespace

namespace portkit::mbscasecmp_impl {

#if PORTKIT_X86_VECTORS
int fast_sse2(const char *s1, const char *s2) { return fast_compare<16, stops16>(s1, s2); }

__attribute__((target("avx2"))) int fast_avx2(const char *s1, const char *s2) {
  return fast_compare<32, stops32>(s1, s2);
}
#else
int fast_words(const char *s1, const char *s2) { return fast_compare<8, stops8>(s1, s2); }
#endif

} // namespace portkit::mbscasecmp_impl

int mbscasecmp(const char *s1, const char *s2) {
  namespace impl = portkit::mbscasecmp_impl;
  if (s1 == s2) return 0;
#if PORTKIT_X86_VECTORS
  return portkit::have_avx2 ? impl::fast_avx2(s1, s2) : impl::fast_sse2(s1, s2);
#else
  return impl::fast_words(s1, s2);
#endif
}
