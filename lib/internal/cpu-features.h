// Internal: what the processor offers beyond its architecture's baseline.
//
// PORTKIT_X86_VECTORS is 1 where the SSE2 and AVX2 paths are compiled
// (x86-64, whose baseline has SSE2); elsewhere only the portable paths
// exist, chosen when compiling, and every feature below reads false.
#ifndef PORTKIT_INTERNAL_CPU_FEATURES_H
#define PORTKIT_INTERNAL_CPU_FEATURES_H

#if defined(__x86_64__)
#define PORTKIT_X86_VECTORS 1
#include <sys/platform/x86.h>
#else
#define PORTKIT_X86_VECTORS 0
#endif

namespace portkit {

#if PORTKIT_X86_VECTORS
// Whether AVX2 code may run here (the processor has it and the system
// saves its registers). Read once, at start-up, from what the C library's
// loader learnt of the processor before the program started: asking the
// processor again (cpuid, which a virtual machine traps) would cost every
// program linked with the library as much as a tenth of its start-up, and
// the compiler's own detection needs its runtime library. A call made
// before static initialisation sees false and takes the SSE2 code, which
// every x86-64 runs.
inline const bool have_avx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
inline constexpr bool have_avx2 = false;
#endif

} // namespace portkit

#endif
