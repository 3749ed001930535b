// Internal: what the processor offers beyond its architecture's baseline.
//
// PORTKIT_X86_VECTORS is 1 where the SSE2 and AVX2 paths are compiled
// (x86-64, whose baseline has SSE2); elsewhere only the portable paths
// exist, chosen when compiling, and every feature below reads false.
#ifndef PORTKIT_INTERNAL_CPU_FEATURES_H
#define PORTKIT_INTERNAL_CPU_FEATURES_H

#include <atomic>

#if defined(__x86_64__)
#define PORTKIT_X86_VECTORS 1
#include <cpuid.h>
#else
#define PORTKIT_X86_VECTORS 0
#endif

namespace portkit {

#if PORTKIT_X86_VECTORS
// Whether the processor has AVX2 and the kernel saves the 256-bit
// registers, asked of the processor itself (CPUID, and XGETBV for what the
// kernel enabled): the compiler's own test would pull its run-time library
// into every program that links these modules.
inline bool detect_avx2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
  unsigned xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 6) != 6) return false; // the XMM and YMM state
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & bit_AVX2) != 0;
}

// detect_avx2() once per process: -1 until asked. Constant-initialised, so
// that no initialiser runs at start-up and no guard (a call into the C++
// run-time library) is needed; threads that race to ask first store the
// same answer.
inline std::atomic<signed char> avx2_known{-1};

// Whether AVX2 code may run here.
inline bool have_avx2() {
  signed char known = avx2_known.load(std::memory_order_relaxed);
  if (known < 0) [[unlikely]] {
    known = detect_avx2() ? 1 : 0;
    avx2_known.store(known, std::memory_order_relaxed);
  }
  return known != 0;
}
#else
constexpr bool have_avx2() { return false; }
#endif

} // namespace portkit

#endif
