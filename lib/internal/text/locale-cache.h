// Internal: what the case-insensitive comparisons learn of the current
// locale (its case tables, its character set), so that a call pays one
// comparison of addresses for it. Not installed.
//
// Facts are kept under the address of a table of the locale data they were
// learnt from, and two things make a key that matches later mean those
// facts:
//
// The address must name that data for good. The C library never frees data
// that setlocale installed (another thread may still be reading it), so no
// other data can come to lie at such an address; facts are kept only when
// the thread is on the global locale. Being the data's for good, they are
// kept once for the process (a few locales' worth at most, never freed, as
// the data itself is not), and each thread remembers the last key it met
// and where its facts are. The data of a thread's own locale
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
// any switch the reads could have seen shows in the count. The reads are
// those of a sequence lock's reader: the count with acquire, so that what
// follows sees at least what was installed before it; an acquire fence
// after the facts, so that the second count is read after them on every
// target, weakly ordered ones included. What the C library's side adds is
// its own: it installs the data and adds to the count under its lock. A
// call racing a setlocale may still meet the old key and use
// its facts, answering as the old locale, as a call begun a moment earlier
// would; a call that learns while racing keeps nothing and takes the
// defining walks. Once the race is over the key in force is the new
// data's, and what is kept under it is that data's only.
#ifndef PORTKIT_INTERNAL_LOCALE_CACHE_H
#define PORTKIT_INTERNAL_LOCALE_CACHE_H

#include <ctype.h>
#include <locale.h>
#include <stdint.h>
#include <stdlib.h>

#include <atomic>

// The C library's count of changes to the global locale, exported for its
// message catalogues and declared in no header.
extern "C" int _nl_msg_cat_cntr;

namespace portkit::locale_cache {

// Atomic reads of that count: setlocale changes it with a plain store
// (under its own lock), and a reader that must see what came before a
// change reads it with acquire. These are the loads std::atomic_ref<int>
// makes, said with the compiler's builtins because the C++ library of
// clang 14 has no atomic_ref.
inline int locale_changes_acquire() { return __atomic_load_n(&_nl_msg_cat_cntr, __ATOMIC_ACQUIRE); }
inline int locale_changes_relaxed() { return __atomic_load_n(&_nl_msg_cat_cntr, __ATOMIC_RELAXED); }

// The library is position-independent code; an access to one of its
// thread variables in the general model is a call, which would make every
// comparison save registers. So they take the initial-exec model (an offset
// from the thread pointer), and stay few and small: a library with such
// variables has its whole thread block placed when it is loaded, from the
// small room the C library keeps for libraries loaded late.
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

// Facts learnt for the process, one entry per key, published once and then
// never changed or freed; a full list takes no more.
template <class Facts> class registry {
public:
  struct entry {
    const void *key;
    Facts facts;
  };

  // Acquire pairs with the release of publish: an entry found is seen
  // learnt in full.
  static const Facts *find(const void *key) {
    for (auto &slot : slots_) {
      const entry *e = slot.load(std::memory_order_acquire);
      if (e == nullptr) break;
      if (e->key == key) return &e->facts;
    }
    return nullptr;
  }

  // A fresh entry for KEY, or null without memory; not yet published.
  static entry *make(const void *key) {
    auto *e = static_cast<entry *>(malloc(sizeof(entry)));
    if (e != nullptr) *e = {key, Facts{}};
    return e;
  }

  // Publishes E, learnt in full, and returns its facts, or those of an
  // entry another thread published first for the same key; null, with E
  // freed, when no slot is left.
  static const Facts *publish(entry *e) {
    for (auto &slot : slots_) {
      entry *expected = nullptr;
      if (slot.compare_exchange_strong(expected, e, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return &e->facts;
      if (expected->key == e->key) {
        free(e);
        return &expected->facts;
      }
    }
    free(e);
    return nullptr;
  }

private:
  // Pointers, whose atomic operations are single instructions on every
  // target (no call into a library of atomics).
  static_assert(std::atomic<entry *>::is_always_lock_free);
  static inline std::atomic<entry *> slots_[16] = {};
};

// The facts of the last key a thread met, as a pointer into the registry:
// declare it PORTKIT_HOT_THREAD_VARIABLE.
template <class Facts> class cache {
public:
  // Whether facts are kept under KEY (never null), and those facts.
  bool has(const void *key) const { return key_ == key; }
  const Facts &facts() const { return *facts_; }

  // Facts of the thread's own tables, KEY one of them: LEARN(facts) reads
  // them. Null when they cannot be kept (the thread is on a locale of its
  // own, or there is no memory for them).
  template <class Learn> const Facts *learn_thread(const void *key, Learn learn) {
    if (!on_global_locale()) return nullptr;
    const Facts *known = registry<Facts>::find(key);
    if (known == nullptr) {
      auto *e = registry<Facts>::make(key);
      if (e == nullptr) return nullptr;
      learn(e->facts);
      known = registry<Facts>::publish(e);
      if (known == nullptr) return nullptr;
    }
    return remember(key, known);
  }

  // Facts of the global locale's data, keyed by KEY(): LEARN(facts) reads
  // them. Null when they cannot be kept: a locale of the thread's own, no
  // memory, or a setlocale came between (see above). The key kept may not
  // be the one the caller saw, for the same reason.
  const Facts *learn_global(const void *(*key)(), void (*learn)(Facts &)) {
    if (!on_global_locale()) return nullptr;
    const int changes = locale_changes_acquire();
    const void *const learnt = key();
    if (const Facts *known = registry<Facts>::find(learnt)) return remember(learnt, known);
    auto *e = registry<Facts>::make(learnt);
    if (e == nullptr) return nullptr;
    learn(e->facts);
    // The reads above come before the count's second reading. (GCC's
    // thread sanitizer takes no fences; the C library's side of the race
    // is not instrumented there anyway.)
#if defined(__SANITIZE_THREAD__)
    std::atomic_signal_fence(std::memory_order_seq_cst);
#else
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
    if (key() != learnt || locale_changes_relaxed() != changes) {
      free(e);
      return nullptr;
    }
    const Facts *published = registry<Facts>::publish(e);
    if (published == nullptr) return nullptr;
    return remember(learnt, published);
  }

private:
  const Facts *remember(const void *key, const Facts *facts) {
    key_ = key;
    facts_ = facts;
    return facts;
  }

  const void *key_ = nullptr;
  const Facts *facts_ = nullptr;
};

} // namespace portkit::locale_cache

#endif
