// Internal: the comparison walks as defined, one character at a time, which
// mbscasecmp's fast paths shortcut; reachable by the tests, which hold the
// fast paths to their results. Not installed.
#ifndef PORTKIT_INTERNAL_MBSCASECMP_SEAM_H
#define PORTKIT_INTERNAL_MBSCASECMP_SEAM_H

#include "cpu-features.h"

namespace portkit::mbscasecmp_impl {

// mbscasecmp in a single-byte locale: bytes folded with tolower.
int byte_walk(const char *s1, const char *s2);
// mbscasecmp in a multibyte locale: characters decoded by the iterator and
// folded with towlower. Keeps the caller's errno.
int full_walk(const char *s1, const char *s2);

// mbscasecmp (apart from the test for one pointer passed twice) with its
// fast paths over 16-byte vectors, and over 32-byte ones; the second only
// when portkit::have_avx2(). Reachable so that the tests run both whatever the
// processor running them would pick.
#if PORTKIT_X86_VECTORS
int fast_sse2(const char *s1, const char *s2);
__attribute__((target("avx2"))) int fast_avx2(const char *s1, const char *s2);
#endif
// The same fast paths eight bytes at a time: mbscasecmp where no vectors
// are compiled, and compiled everywhere, so that x86-64 tests it too.
int fast_words(const char *s1, const char *s2);

} // namespace portkit::mbscasecmp_impl

#endif
