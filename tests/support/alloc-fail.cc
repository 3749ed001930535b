#include "alloc-fail.h"

#include <errno.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <atomic>

// The test binary defines malloc, calloc and realloc itself: the dynamic
// linker binds every caller in the process to these, the shared portkit
// library included, which link-time wrapping could not reach. They forward
// to the allocator that would otherwise have served the call: a sanitizer
// runtime's when one is linked (it exports its interceptors under these
// names), else the C library's. free stays the real one, which accepts
// blocks from either. This file is compiled without sanitizer
// instrumentation: it runs before a sanitizer runtime is set up.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_realloc(void *, size_t);
void *__libc_calloc(size_t, size_t);
void *__interceptor_malloc(size_t) __attribute__((weak));
void *__interceptor_realloc(void *, size_t) __attribute__((weak));
void *__interceptor_calloc(size_t, size_t) __attribute__((weak));
}

namespace {

std::atomic<long> seen{0};
std::atomic<long> fail_at{0}; // 0: never
std::atomic<bool> fail_after{false};
std::atomic<bool> hit{false};

// Only allocations made by the test binary itself and by the portkit
// library count, wherever that is linked: the C library's and the C++
// runtime's internal allocations (stdio buffers, locale data, GoogleTest's
// strings) are not the code under test, and failing them would make the
// sweeps depend on the C library's internals.
struct code_range {
  uintptr_t begin, end;
};
constexpr int kMaxRanges = 16;
code_range ranges[kMaxRanges];
std::atomic<int> n_ranges{0};

int collect_range(struct dl_phdr_info *info, size_t, void *data) {
  int *n = static_cast<int *>(data);
  const bool main_program = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
  const bool portkit =
      info->dlpi_name != nullptr && strstr(info->dlpi_name, "/libportkit.so") != nullptr;
  if (!main_program && !portkit) return 0;
  for (int i = 0; i < info->dlpi_phnum && *n < kMaxRanges; ++i) {
    const ElfW(Phdr) &ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0) continue;
    const uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    ranges[*n] = code_range{begin, begin + ph.p_memsz};
    ++*n;
  }
  return 0;
}

// Called from test code (never from inside an allocation), before the
// first failure is armed; the ranges never change afterwards.
void find_ranges() {
  if (n_ranges.load(std::memory_order_acquire) != 0) return;
  int n = 0;
  dl_iterate_phdr(collect_range, &n);
  n_ranges.store(n, std::memory_order_release);
}

bool counted_caller(const void *ret) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(ret);
  const int n = n_ranges.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i)
    if (a >= ranges[i].begin && a < ranges[i].end) return true;
  return false;
}

// Counts one allocation by CALLER; true when it must fail.
bool should_fail(const void *caller) {
  if (!counted_caller(caller)) return false;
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
  find_ranges();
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

__attribute__((noinline)) void *malloc(size_t n) {
  if (should_fail(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __interceptor_malloc ? __interceptor_malloc(n) : __libc_malloc(n);
}

__attribute__((noinline)) void *realloc(void *p, size_t n) {
  if (should_fail(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __interceptor_realloc ? __interceptor_realloc(p, n) : __libc_realloc(p, n);
}

__attribute__((noinline)) void *calloc(size_t n, size_t size) {
  if (should_fail(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return __interceptor_calloc ? __interceptor_calloc(n, size) : __libc_calloc(n, size);
}

} // extern "C"
