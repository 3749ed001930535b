#include "alloc-fail.h"

#include <errno.h>
#include <stddef.h>

#include <atomic>

extern "C" {
void *__real_malloc(size_t);
void *__real_realloc(void *, size_t);
void *__real_calloc(size_t, size_t);
}

namespace {

std::atomic<long> seen{0};
std::atomic<long> fail_at{0};  // 0: never
std::atomic<bool> fail_after{false};
std::atomic<bool> hit{false};

// Counts one allocation; true when it must fail.
bool should_fail() {
  const long n = ++seen;
  const long at = fail_at.load();
  if (at == 0) return false;
  if (n == at || (fail_after.load() && n > at)) {
    hit = true;
    return true;
  }
  return false;
}

void arm(long n, bool after) {
  fail_at = 0;
  seen = 0;
  hit = false;
  fail_after = after;
  fail_at = n;
}

} // namespace

namespace alloc_fail {
void fail_nth(long n) { arm(n, false); }
void fail_from(long n) { arm(n, true); }
void reset() { arm(0, false); }
long count() { return seen.load(); }
bool injected() { return hit.load(); }
} // namespace alloc_fail

extern "C" {

void *__wrap_malloc(size_t n) {
  if (should_fail()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_malloc(n);
}

void *__wrap_realloc(void *p, size_t n) {
  if (should_fail()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_realloc(p, n);
}

void *__wrap_calloc(size_t n, size_t size) {
  if (should_fail()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_calloc(n, size);
}

} // extern "C"
