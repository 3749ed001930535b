// Internal: what the processor offers beyond its architecture's baseline.
//
// PORTKIT_X86_VECTORS is 1 where the SSE2 and AVX2 paths are compiled
// (x86-64, whose baseline has SSE2); elsewhere only the portable paths
// exist, chosen when compiling, and every feature below reads false.
#ifndef PORTKIT_INTERNAL_CPU_FEATURES_H
#define PORTKIT_INTERNAL_CPU_FEATURES_H

#if defined(__x86_64__)
#define PORTKIT_X86_VECTORS 1
#else
#define PORTKIT_X86_VECTORS 0
#endif

namespace portkit {

#if PORTKIT_X86_VECTORS
// Whether AVX2 code may run here. Asked of the processor once, at start-up;
// a call made before static initialisation sees false and takes the SSE2
// code, which every x86-64 runs.
inline const bool have_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
inline constexpr bool have_avx2 = false;
#endif

} // namespace portkit

#endif
