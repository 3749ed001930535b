// Allocation-failure injection for unit tests.
//
// Test binaries linked with this define malloc, calloc and realloc
// themselves, so every allocation made by portkit (and by the test itself)
// passes through here, whether portkit is linked statically or as a shared
// library; allocations the C and C++ runtimes make for their own purposes
// are not counted. Arm a failure, run the scenario, check the documented
// failure result and that nothing changed; sweep() does that for every
// allocation point of a scenario in turn, with that allocation failing
// alone and with every allocation failing from it on.
#ifndef PORTKIT_TESTS_ALLOC_FAIL_H
#define PORTKIT_TESTS_ALLOC_FAIL_H

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>

#include <string>

namespace alloc_fail {

// Counting restarts; the N-th allocation from now (1-based) fails.
void fail_nth(long n);
// Counting restarts; the N-th allocation from now and all later ones fail.
void fail_from(long n);
// Counting restarts; no allocation fails.
void reset();
// Allocations attempted since the last fail_nth / fail_from / reset.
long count();
// Whether an allocation was made to fail since then.
bool injected();

// Counting restarts; the N-th allocation from now fails, and with
// PERSISTENT every later one too.
inline void fail(long n, bool persistent) { persistent ? fail_from(n) : fail_nth(n); }

// Calls RUN(n, persistent) for n = 1, 2, ... until it returns false (no
// failure was injected), first with the n-th allocation failing alone, then
// with every allocation from the n-th on failing, as for a caller that
// stays out of memory. A test failure inside a run names the run; a fatal
// one ends the sweep. Returns how many runs of the first kind injected a
// failure: the allocation points.
template <class Run> long each_failure(Run run) {
  long points = 0;
  for (const bool persistent : {false, true}) {
    for (long n = 1;; ++n) {
      bool hit;
      {
        SCOPED_TRACE(persistent ? "every allocation failing from number " + std::to_string(n)
                                : "allocation number " + std::to_string(n) + " failing");
        hit = run(n, persistent);
      }
      if (::testing::Test::HasFatalFailure()) return points;
      if (!hit) {
        if (!persistent) points = n - 1;
        break;
      }
    }
  }
  return points;
}

// Runs SCENARIO under each failure of each_failure and returns the
// allocation points. Inside the scenario, injected() tells whether this
// run's failure has happened yet. Allocations succeed again when it
// returns.
template <class F> long sweep(F scenario) {
  return each_failure([&](long n, bool persistent) {
    fail(n, persistent);
    scenario();
    const bool hit = injected();
    reset();
    return hit;
  });
}

// The same for a scenario in three steps: SETUP() makes a fresh state,
// OP(state) runs under the failure, and VERIFY(state, result, hit) checks
// the outcome; setup and verify run with every allocation succeeding.
template <class Setup, class Op, class Verify> long sweep(Setup setup, Op op, Verify verify) {
  return each_failure([&](long n, bool persistent) {
    auto state = setup();
    fail(n, persistent);
    auto result = op(state);
    const bool hit = injected();
    reset();
    verify(state, result, hit);
    return hit;
  });
}

// A test's own allocations, made through these: calls through a volatile
// pointer, which no optimiser sees through. A plain malloc whose block is
// only tested and freed may be dropped and taken to succeed (clang does),
// and errno may be taken to survive an allocation function (clang assumes
// they never write it), so the failure the test armed would go unseen.
inline void *opaque_malloc(size_t n) {
  void *(*volatile f)(size_t) = ::malloc;
  return f(n);
}
inline void *opaque_calloc(size_t n, size_t size) {
  void *(*volatile f)(size_t, size_t) = ::calloc;
  return f(n, size);
}
inline void *opaque_realloc(void *p, size_t n) {
  void *(*volatile f)(void *, size_t) = ::realloc;
  return f(p, n);
}

// Arms a failure for the lifetime of the object.
class scope {
public:
  explicit scope(long nth) { fail_nth(nth); }
  ~scope() { reset(); }
  scope(const scope &) = delete;
  scope &operator=(const scope &) = delete;
};

} // namespace alloc_fail

#endif
