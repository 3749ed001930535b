// Internal: the C library's assertion entry point.
//
// A few consistency checks (the multibyte iterator, the integer parsers'
// base) must report through the C library's assertion facility in every
// build, NDEBUG or not; <assert.h> declares the entry point only when
// assertions are on, so it is declared here as glibc defines it. The GNU
// attribute, unlike [[noreturn]], agrees with glibc's own declaration
// whichever of the two comes first.
#ifndef PORTKIT_INTERNAL_ASSERTION_H
#define PORTKIT_INTERNAL_ASSERTION_H

extern "C" __attribute__((__noreturn__)) void __assert_fail(const char *assertion, const char *file,
                                                            unsigned int line,
                                                            const char *function) noexcept;

#endif
