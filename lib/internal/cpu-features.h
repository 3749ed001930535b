// Internal: what the processor offers beyond the x86-64 baseline.
#ifndef PORTKIT_INTERNAL_CPU_FEATURES_H
#define PORTKIT_INTERNAL_CPU_FEATURES_H

namespace portkit {

// Whether AVX2 code may run here. Asked of the processor once, at start-up;
// a call made before static initialisation sees false and takes the SSE2
// code, which every x86-64 runs.
inline const bool have_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

} // namespace portkit

#endif
