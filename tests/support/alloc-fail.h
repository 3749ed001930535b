// Allocation-failure injection for unit tests.
//
// Test binaries linked with this define malloc, calloc and realloc
// themselves, so every allocation made by portkit (and by the test itself)
// passes through here, whether portkit is linked statically or as a shared
// library; allocations the C and C++ runtimes make for their own purposes
// are not counted. Arm a failure, run the scenario, check the documented
// failure result and that nothing changed; sweep() does that for every
// allocation point of a scenario in turn.
#ifndef PORTKIT_TESTS_ALLOC_FAIL_H
#define PORTKIT_TESTS_ALLOC_FAIL_H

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

// Runs SCENARIO with the 1st, 2nd, ... allocation failing in turn, until a
// run makes no injected failure; returns how many runs had one. Inside the
// scenario, injected() tells whether this run's failure has happened yet.
// Allocations succeed again when it returns.
template <class F> long sweep(F scenario) {
  long n = 1;
  for (;; ++n) {
    fail_nth(n);
    scenario();
    const bool hit = injected();
    reset();
    if (!hit) return n - 1;
  }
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
