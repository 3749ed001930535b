// Internal: what the case-insensitive comparisons learn of the current
// locale (its case tables, its character set), kept per thread from call to
// call so that a call pays one comparison of addresses for it. Not installed.
//
// Facts are kept under the address of a table of the locale data they were
// learnt from, and two things make a key that matches later mean those
// facts:
//
// The address must name that data for good. The C library never frees data
// that setlocale installed (another thread may still be reading it), so no
// other data can come to lie at such an address; facts are kept only when
// the thread is on the global locale. The data of a thread's own locale
// (uselocale) may be freed by freelocale and its address reused by
// newlocale: facts learnt there are not kept, and the call asks the locale
// afresh.
//
// The facts must all come from the data the key names. The tables that
// isupper, tolower and toupper read are the thread's own: the C library
// changes them only in the thread's own setlocale and uselocale calls, so
// facts read from them within one call belong to them (learn_thread). The
// global locale's data is another matter: any thread's setlocale replaces
// it at any moment, so facts read by several calls (MB_CUR_MAX, towlower,
// nl_langinfo) could mix two locales and be kept under the key of either.
// Reading the key again after learning is not enough, since switching away
// and back restores the same key and data between the two reads; nor can
// the global locale be copied (duplocale) while another thread may switch
// it, as the C library measures the copy's names before it takes its lock.
// What tells every switch apart is the C library's count of the global
// locale's changes (the one its message catalogues watch): each setlocale
// that installs data adds one, after installing it and before releasing
// its lock. learn_global reads the count, the key, the facts, the key again
// and the count again, and keeps the facts only when neither changed: a
// switch during the reads either changes the key for good, or is undone by
// a second switch, whose installing comes after the first one's count; so
// any switch the reads could have seen shows in the count. (That rests on
// the C library's stores becoming visible in the order made, as on x86-64
// and s390x.) A call racing a setlocale may still meet the old key and use
// its facts, answering as the old locale, as a call begun a moment earlier
// would; a call that learns while racing keeps nothing and takes the
// defining walks. Once the race is over the key in force is the new
// data's, and what is kept under it is that data's only.
#ifndef PORTKIT_INTERNAL_LOCALE_CACHE_H
#define PORTKIT_INTERNAL_LOCALE_CACHE_H

#include <ctype.h>
#include <locale.h>
#include <stdint.h>

// The C library's count of changes to the global locale, exported for its
// message catalogues and declared in no header.
extern "C" int _nl_msg_cat_cntr;

namespace portkit::locale_cache {

// The library is position-independent code; an access to one of its
// thread variables in the general model is a call, which would make every
// comparison save registers. The variables a comparison reads on every call
// are few and small, so they take the initial-exec model (an offset from
// the thread pointer; a few dozen bytes of the room the C library keeps
// for it when a library is loaded late), and the learnt tables stay in the
// general one, reached through them.
#define PORTKIT_HOT_THREAD_VARIABLE [[gnu::tls_model("initial-exec")]] constinit thread_local

// The thread's character-class, tolower and toupper tables, as isupper,
// tolower and toupper read them. The C library keeps them in variables of
// the thread whose addresses are the thread's for good, so the addresses
// are asked for once.
struct table_slots {
  const unsigned short **cls = nullptr;
  const int32_t **lower = nullptr;
  const int32_t **upper = nullptr;
};

// The slots as found so far: all null before the thread's first call of
// slots(). For fast paths that leave the finding to a path out of line.
inline table_slots &slots_found() {
  PORTKIT_HOT_THREAD_VARIABLE table_slots s;
  return s;
}

[[gnu::noinline]] inline void find_slots(table_slots &s) {
  s.cls = __ctype_b_loc();
  s.lower = __ctype_tolower_loc();
  s.upper = __ctype_toupper_loc();
}

inline const table_slots &slots() {
  table_slots &s = slots_found();
  if (s.cls == nullptr) [[unlikely]]
    find_slots(s);
  return s;
}

inline bool on_global_locale() {
  return uselocale(static_cast<locale_t>(nullptr)) == LC_GLOBAL_LOCALE;
}

// FACTS kept for one key per thread: declare the cache with
// PORTKIT_HOT_THREAD_VARIABLE and the facts it keeps in STORE, a
// constinit thread_local of the general model.
template <class Facts> class cache {
public:
  // Whether facts are kept under KEY (never null), and those facts.
  bool has(const void *key) const { return key_ == key; }
  const Facts &facts() const { return *facts_; }

  // Facts of the thread's own tables, KEY one of them: LEARN(facts) reads
  // them into STORE. Null when they cannot be kept (the thread is on a
  // locale of its own).
  template <class Learn> const Facts *learn_thread(Facts &store, const void *key, Learn learn) {
    if (!on_global_locale()) return nullptr;
    learn(store);
    key_ = key;
    facts_ = &store;
    return facts_;
  }

  // Facts of the global locale's data, keyed by KEY(): LEARN(facts) reads
  // them into STORE. Null when they cannot be kept: a locale of the
  // thread's own, or a setlocale came between (see above). The key kept
  // may not be the one the caller saw, for the same reason.
  const Facts *learn_global(Facts &store, const void *(*key)(), void (*learn)(Facts &)) {
    if (!on_global_locale()) return nullptr;
    key_ = nullptr;
    const int changes = __atomic_load_n(&_nl_msg_cat_cntr, __ATOMIC_ACQUIRE);
    const void *const learnt = key();
    learn(store);
    if (key() != learnt) return nullptr;
      // The reads above come before the count's second reading. (GCC's
      // thread sanitizer takes no fences; the C library's side of the race
      // is not instrumented there anyway.)
#if defined(__SANITIZE_THREAD__)
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
#else
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
#endif
    if (__atomic_load_n(&_nl_msg_cat_cntr, __ATOMIC_RELAXED) != changes) return nullptr;
    key_ = learnt;
    facts_ = &store;
    return facts_;
  }

private:
  const void *key_ = nullptr;
  const Facts *facts_ = nullptr;
};

} // namespace portkit::locale_cache

#endif
